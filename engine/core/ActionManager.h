#pragma once

#include <memory>
#include <vector>

namespace engine {

class Action;
class Node;

// Steps every running action once a frame. Actions of a paused node, or of one off the stage,
// stand still; actions added during a frame start on the next.
class ActionManager {
  public:
    void addAction(std::shared_ptr<Action> action, const std::shared_ptr<Node>& target);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(const Node* target);
    std::size_t actionCountFor(const Node* target) const;
    std::size_t actionCount() const;

    void update(double dt);

  private:
    struct Entry {
        const Node* key;
        std::weak_ptr<Node> target;
        std::shared_ptr<Action> action;
        bool live;
    };
    std::vector<Entry> entries_;
};

}  // namespace engine
