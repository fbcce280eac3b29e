/*
 * Holds the two ends of an opacity blend: the end is fixed at construction, the start is read from
 * the node each time the action starts.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "engine/action/ActionInterval.h"

namespace engine {

// Changes a node's opacity to a value (0-255).
class FadeTo : public ActionInterval {
  public:
    FadeTo(double duration, std::uint8_t opacity) : ActionInterval(duration), end_(opacity) {}
    static std::shared_ptr<FadeTo> create(double duration, std::uint8_t opacity) {
        return std::make_shared<FadeTo>(duration, opacity);
    }
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    std::uint8_t end_;
    // Placeholder until startWithTarget overwrites it.
    std::uint8_t start_ = 255;
};

}  // namespace engine
