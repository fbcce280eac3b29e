#pragma once

#include <memory>

namespace engine {

class Node;

// Something that changes a node over time. The ActionManager steps it once a frame.
class Action : public std::enable_shared_from_this<Action> {
  public:
    virtual ~Action() = default;
    virtual void startWithTarget(Node* target) { target_ = target; }
    virtual void stop() { target_ = nullptr; }
    virtual void step(double dt) = 0;
    virtual bool isDone() const = 0;
    Node* target() const { return target_; }

  protected:
    Node* target_ = nullptr;
};

}  // namespace engine
