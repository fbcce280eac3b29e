/*
 * Drives child actions in parallel from one shared time. They start together on the same node;
 * update rescales the elapsed time to each child's own length and stops a child once it ends.
 * finished_ then keeps that child from being updated or stopped again in this run.
 */
#include "engine/action/Spawn.h"

#include <algorithm>

namespace engine {

double Spawn::longest(const std::vector<std::shared_ptr<ActionInterval>>& actions) {
    double d = 0;
    for (auto& a : actions)
        if (a) d = std::max(d, a->duration());
    return d;
}

Spawn::Spawn(std::vector<std::shared_ptr<ActionInterval>> actions)
    : ActionInterval(longest(actions)), actions_(std::move(actions)) {
    std::erase(actions_, nullptr);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    finished_.assign(actions_.size(), false);
    for (auto& a : actions_) a->startWithTarget(target);
}

void Spawn::stop() {
    for (std::size_t i = 0; i < actions_.size(); ++i)
        if (!finished_[i]) actions_[i]->stop();
    ActionInterval::stop();
}

void Spawn::update(float t) {
    // Keeps this action alive if a child's update drops the last other reference to it.
    auto self = shared_from_this();
    double now = t >= 1 ? duration_ : t * duration_;
    for (std::size_t i = 0; i < actions_.size() && target_; ++i) {
        if (finished_[i]) continue;
        auto& a = actions_[i];
        if (t >= 1 || now + kTimeSlack >= a->duration()) {
            a->update(1);
            a->stop();
            finished_[i] = true;
        } else {
            // Children of 2 and 4 seconds at t = 0.25: now is 1, so they get 0.5 and 0.25.
            a->update(static_cast<float>(now / a->duration()));
        }
    }
}

}  // namespace engine
