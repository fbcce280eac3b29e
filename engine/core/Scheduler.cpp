#include "engine/core/Scheduler.h"

#include <algorithm>

#include "engine/core/Guard.h"
#include "engine/scene/Node.h"

namespace engine {
namespace {
// Sums of 1/60 s frames drift below round intervals; this much early counts as due.
constexpr double kDueSlack = 1e-9;
}  // namespace

TimerHandle Scheduler::schedule(Callback callback, double interval,
                                const std::shared_ptr<Node>& owner, bool once) {
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[index];
    s.live = true;
    s.paused = false;
    s.once = once;
    s.interval = std::max(0.0, interval);
    s.elapsed = 0;
    s.serial = nextSerial_++;
    s.callback = std::move(callback);
    s.owner = owner;
    s.hasOwner = owner != nullptr;
    order_.push_back(index);
    return {index, s.generation};
}

Scheduler::Slot* Scheduler::find(TimerHandle h) {
    if (h.index >= slots_.size()) return nullptr;
    Slot& s = slots_[h.index];
    return s.live && s.generation == h.generation ? &s : nullptr;
}

const Scheduler::Slot* Scheduler::find(TimerHandle h) const {
    return const_cast<Scheduler*>(this)->find(h);
}

void Scheduler::release(std::uint32_t index) {
    Slot& s = slots_[index];
    s.live = false;
    s.callback = nullptr;
    s.owner.reset();
    ++s.generation;
    if (s.generation == 0) s.generation = 1;
    free_.push_back(index);
    order_.erase(std::find(order_.begin(), order_.end(), index));
}

void Scheduler::cancel(TimerHandle h) {
    if (find(h)) release(h.index);
}

bool Scheduler::isScheduled(TimerHandle h) const {
    return find(h) != nullptr;
}

std::vector<TimerHandle> Scheduler::pauseAllTimers() {
    std::vector<TimerHandle> paused;
    for (auto index : order_) {
        Slot& s = slots_[index];
        if (!s.paused) {
            s.paused = true;
            paused.push_back({index, s.generation});
        }
    }
    return paused;
}

void Scheduler::resumeTimers(const std::vector<TimerHandle>& handles) {
    for (auto h : handles)
        if (Slot* s = find(h)) s->paused = false;
}

bool Scheduler::isTimerPaused(TimerHandle h) const {
    const Slot* s = find(h);
    return s && s->paused;
}

std::size_t Scheduler::timerCount() const {
    return order_.size();
}

void Scheduler::update(double dt) {
    // Walk a copy of the handles: callbacks may add or cancel timers. Timers made since the
    // frame began (from touches, events, timers) wait for the next one.
    std::vector<TimerHandle> due;
    due.reserve(order_.size());
    for (auto index : order_)
        if (slots_[index].serial < frameStart_) due.push_back({index, slots_[index].generation});

    for (auto h : due) {
        Slot* s = find(h);
        if (!s || s->paused) continue;
        std::shared_ptr<Node> owner;
        if (s->hasOwner) {
            owner = s->owner.lock();
            if (!owner) {
                release(h.index);
                continue;
            }
            if (owner->isPaused() || !owner->isRunning()) continue;
        }
        s->elapsed += dt;
        if (s->elapsed + kDueSlack < s->interval) continue;
        float passed = static_cast<float>(s->interval > 0 ? s->elapsed : dt);
        // Keep the remainder so that intervals do not drift, but never bank a whole interval.
        s->elapsed = s->interval > 0 ? std::min(s->elapsed - s->interval, s->interval) : 0;
        if (s->elapsed < 0) s->elapsed = 0;
        bool once = s->once;
        Callback callback = s->callback;  // the callback may cancel its own timer
        if (once) release(h.index);
        guarded([&] { callback(passed); });
    }
}

}  // namespace engine
