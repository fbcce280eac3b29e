/*
 * Keeps actions in one list, in order of adding, and steps them from update. Removal only clears
 * an entry's live flag; update erases dead entries at its end, so its indexes hold while a step
 * adds or removes actions. markFrameStart has to run before update, as its mark decides which
 * entries may step.
 */
#include "engine/core/ActionManager.h"

#include <algorithm>

#include "engine/action/Action.h"
#include "engine/core/Guard.h"
#include "engine/scene/Node.h"

namespace engine {

void ActionManager::addAction(std::shared_ptr<Action> action, const std::shared_ptr<Node>& target) {
    if (!action || !target) return;
    action->startWithTarget(target.get());
    entries_.push_back({target.get(), target, std::move(action), true, nextSerial_++});
}

void ActionManager::removeAction(Action* action) {
    for (auto& e : entries_)
        if (e.live && e.action.get() == action) {
            e.live = false;
            e.action->stop();
        }
}

// The key is compared but never dereferenced, so entries are still found once the weak_ptr to the
// node has expired.
void ActionManager::removeAllActionsFromTarget(const Node* target) {
    for (auto& e : entries_)
        if (e.live && e.key == target) {
            e.live = false;
            e.action->stop();
        }
}

std::size_t ActionManager::actionCountFor(const Node* target) const {
    return std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.live && e.key == target && !e.target.expired();
    });
}

std::size_t ActionManager::actionCount() const {
    return std::count_if(entries_.begin(), entries_.end(),
                         [](const Entry& e) { return e.live && !e.target.expired(); });
}

void ActionManager::update(double dt) {
    // Entries are in the order they were added, so those from before the frame's start come
    // first; what is added meanwhile waits for the next frame.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count && entries_[i].serial < frameStart_; ++i) {
        if (!entries_[i].live) continue;
        // The lock also keeps the node alive through the step, even if the step drops its last
        // other owner.
        std::shared_ptr<Node> target = entries_[i].target.lock();
        if (!target) {
            entries_[i].live = false;
            continue;
        }
        if (target->isPaused() || !target->isRunning()) continue;
        std::shared_ptr<Action> action = entries_[i].action;  // entries_ may grow meanwhile
        guarded([&] { action->step(dt); });
        // An action removed during its own step was already stopped there; checking live avoids a
        // second stop().
        if (entries_[i].live && action->isDone()) {
            entries_[i].live = false;
            action->stop();
        }
    }
    std::erase_if(entries_, [](const Entry& e) { return !e.live; });
}

}  // namespace engine
