/*
 * Plays child actions back to back on one timeline laid out by the constructor. startWithTarget
 * rewinds to the first child; update then starts, advances and stops the current one, passing
 * several in one call if time has run past them. A child is started only when its turn comes, so
 * it reads the state its predecessor left.
 */
#include "engine/action/Sequence.h"

namespace engine {

double Sequence::totalDuration(const std::vector<std::shared_ptr<ActionInterval>>& actions) {
    double sum = 0;
    for (auto& a : actions) sum += a ? a->duration() : 0;
    return sum;
}

Sequence::Sequence(std::vector<std::shared_ptr<ActionInterval>> actions)
    : ActionInterval(totalDuration(actions)), actions_(std::move(actions)) {
    // Nulls go before the offsets are built, so starts_ matches actions_ index for index:
    // durations 1, 2, 3 give 0, 1, 3.
    std::erase(actions_, nullptr);
    double at = 0;
    for (auto& a : actions_) {
        starts_.push_back(at);
        at += a->duration();
    }
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

void Sequence::stop() {
    if (current_ < actions_.size() && currentStarted_) actions_[current_]->stop();
    ActionInterval::stop();
}

void Sequence::update(float t) {
    auto self = shared_from_this();  // a child may end the node and with it this sequence
    double now = t >= 1 ? duration_ : t * duration_;
    while (current_ < actions_.size() && target_) {
        auto& a = actions_[current_];
        if (!currentStarted_) {
            a->startWithTarget(target_);
            currentStarted_ = true;
        }
        double end = starts_[current_] + a->duration();
        if (t >= 1 || now + kTimeSlack >= end) {
            a->update(1);
            a->stop();
            ++current_;
            currentStarted_ = false;
            continue;
        }
        // With durations 1 and 3, t = 0.5 gives now = 2; the second child began at 1 and gets 1/3.
        a->update(static_cast<float>((now - starts_[current_]) / a->duration()));
        break;
    }
}

}  // namespace engine
