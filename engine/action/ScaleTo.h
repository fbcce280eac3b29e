/*
 * Keeps start and end scales per axis: the ends come from construction, the starts from the node
 * when the action starts.
 */
#pragma once

#include <memory>

#include "engine/action/ActionInterval.h"

namespace engine {

// Scales a node to the given x and y scale.
class ScaleTo : public ActionInterval {
  public:
    ScaleTo(double duration, float sx, float sy) : ActionInterval(duration), endX_(sx), endY_(sy) {}
    // One factor serves both axes: create(1, 2) ends at x 2 and y 2.
    static std::shared_ptr<ScaleTo> create(double duration, float s) {
        return std::make_shared<ScaleTo>(duration, s, s);
    }
    static std::shared_ptr<ScaleTo> create(double duration, float sx, float sy) {
        return std::make_shared<ScaleTo>(duration, sx, sy);
    }
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    float endX_, endY_;
    float startX_ = 1, startY_ = 1;
};

}  // namespace engine
