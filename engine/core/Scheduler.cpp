#include "engine/core/Scheduler.h"

#include <algorithm>

#include "engine/base/TimeSlack.h"
#include "engine/core/Guard.h"
#include "engine/scene/Node.h"

namespace engine {

TimerHandle Scheduler::schedule(Callback callback, double interval,
                                const std::shared_ptr<Node>& owner, bool once) {
    Timer t;
    t.once = once;
    t.interval = std::max(0.0, interval);
    t.serial = nextSerial_++;
    t.callback = std::move(callback);
    t.owner = owner;
    t.hasOwner = owner != nullptr;
    TimerHandle h = timers_.add(std::move(t));
    order_.push_back(h);
    return h;
}

void Scheduler::release(TimerHandle h) {
    // The timer, and what its callback holds, goes once the scheduler is settled.
    std::optional<Timer> gone = timers_.take(h);
    order_.erase(std::find(order_.begin(), order_.end(), h));
}

void Scheduler::cancel(TimerHandle h) {
    if (timers_.find(h)) release(h);
}

bool Scheduler::isScheduled(TimerHandle h) const {
    return timers_.find(h) != nullptr;
}

std::vector<TimerHandle> Scheduler::pauseAllTimers() {
    std::vector<TimerHandle> paused;
    for (TimerHandle h : order_) {
        Timer* t = timers_.find(h);
        if (!t->paused) {
            t->paused = true;
            paused.push_back(h);
        }
    }
    return paused;
}

void Scheduler::resumeTimers(const std::vector<TimerHandle>& handles) {
    for (auto h : handles)
        if (Timer* t = timers_.find(h)) t->paused = false;
}

bool Scheduler::isTimerPaused(TimerHandle h) const {
    const Timer* t = timers_.find(h);
    return t && t->paused;
}

std::size_t Scheduler::timerCount() const {
    return order_.size();
}

void Scheduler::update(double dt) {
    // Walk a copy of the handles: callbacks may add or cancel timers. Timers made since the
    // frame began (from touches, events, timers) wait for the next one.
    std::vector<TimerHandle> due;
    due.reserve(order_.size());
    for (TimerHandle h : order_)
        if (timers_.find(h)->serial < frameStart_) due.push_back(h);

    for (auto h : due) {
        Timer* s = timers_.find(h);
        if (!s || s->paused) continue;
        std::shared_ptr<Node> owner;
        if (s->hasOwner) {
            owner = s->owner.lock();
            if (!owner) {
                release(h);
                continue;
            }
            if (owner->isPaused() || !owner->isRunning()) continue;
        }
        s->elapsed += dt;
        if (s->elapsed + kTimeSlack < s->interval) continue;
        float passed = static_cast<float>(s->interval > 0 ? s->elapsed : dt);
        // Keep the remainder so that intervals do not drift, but never bank a whole interval.
        s->elapsed = s->interval > 0 ? std::min(s->elapsed - s->interval, s->interval) : 0;
        if (s->elapsed < 0) s->elapsed = 0;
        bool once = s->once;
        Callback callback = s->callback;  // the callback may cancel its own timer
        if (once) release(h);
        guarded([&] { callback(passed); });
    }
}

}  // namespace engine
