#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Action;
class Node;

// Steps every running action once a frame. Actions of a paused node, or of one off the stage,
// stand still; actions added after a frame began take their first step in the next.
class ActionManager {
  public:
    void addAction(std::shared_ptr<Action> action, const std::shared_ptr<Node>& target);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(const Node* target);
    std::size_t actionCountFor(const Node* target) const;
    std::size_t actionCount() const;

    // Marks the start of a frame: actions added from here on wait for the next frame.
    void markFrameStart() { frameStart_ = nextSerial_; }
    void update(double dt);

  private:
    struct Entry {
        const Node* key;
        std::weak_ptr<Node> target;
        std::shared_ptr<Action> action;
        bool live;
        std::uint64_t serial;  // order of adding, against the frame's start
    };
    std::vector<Entry> entries_;
    std::uint64_t nextSerial_ = 0;
    std::uint64_t frameStart_ = 0;
};

}  // namespace engine
