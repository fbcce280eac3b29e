#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/base/SlotPool.h"
#include "engine/scene/TimerHandle.h"

namespace engine {

class Node;

// Timers: callbacks run every frame (interval 0) or every `interval` seconds. A timer owned by
// a node stands still while the node is paused or off the stage and ends when the node goes.
class Scheduler {
  public:
    using Callback = std::function<void(float)>;

    TimerHandle schedule(Callback callback, double interval,
                         const std::shared_ptr<Node>& owner = {}, bool once = false);
    // Cancelling a handle that has already gone does nothing.
    void cancel(TimerHandle handle);
    bool isScheduled(TimerHandle handle) const;

    // Pauses every running timer at once and returns exactly those it paused.
    std::vector<TimerHandle> pauseAllTimers();
    void resumeTimers(const std::vector<TimerHandle>& handles);
    bool isTimerPaused(TimerHandle handle) const;

    // Marks the start of a frame: timers made from here on first count time in the next frame.
    void markFrameStart() { frameStart_ = nextSerial_; }
    // Runs the due timers among those made before the frame was marked as started.
    void update(double dt);

    std::size_t timerCount() const;

  private:
    struct Timer {
        bool paused = false;
        bool once = false;
        bool hasOwner = false;
        double interval = 0;
        double elapsed = 0;
        std::uint64_t serial = 0;  // order of making, against the frame's start
        Callback callback;
        std::weak_ptr<Node> owner;
    };
    void release(TimerHandle handle);

    SlotPool<Timer, TimerHandle> timers_;
    std::vector<TimerHandle> order_;  // live timers in the order they were made
    std::uint64_t nextSerial_ = 0;
    std::uint64_t frameStart_ = 0;
};

}  // namespace engine
