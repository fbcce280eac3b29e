/*
 * Declares the colour blend with two factories: one takes a ready colour, the other plain integers
 * that are limited to 0-255 first.
 */
#pragma once

#include <memory>

#include "engine/action/ActionInterval.h"
#include "engine/base/Color.h"

namespace engine {

// Changes a node's colour to the given one.
class TintTo : public ActionInterval {
  public:
    TintTo(double duration, Color3B color) : ActionInterval(duration), end_(color) {}
    static std::shared_ptr<TintTo> create(double duration, Color3B color) {
        return std::make_shared<TintTo>(duration, color);
    }
    static std::shared_ptr<TintTo> create(double duration, int r, int g, int b);
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    Color3B end_;
    // White until startWithTarget reads the node's colour.
    Color3B start_;
};

}  // namespace engine
