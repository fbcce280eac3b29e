/*
 * Drives the game frame by frame and owns the scene switch. A requested scene waits in next_ until
 * frame() swaps it in, before queued touches, event sources, timers, actions and drawing get their
 * turn. Node requests for actions and timers are passed on to the action manager and scheduler.
 * Game callbacks run through guarded, so a std::exception from one does not cut the frame short.
 */
#include "engine/core/Director.h"

#include "engine/base/Clock.h"
#include "engine/core/Guard.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {
Director* currentDirector = nullptr;
}

Director::Director() : previous_(currentDirector) {
    currentDirector = this;
    setCurrent(this);
}

Director::~Director() {
    // Scenes go first, while their nodes can still reach this Director.
    purge();
    if (currentDirector == this) {
        currentDirector = previous_;
        setCurrent(previous_);
    }
}

void Director::purge() {
    next_.reset();
    leaveRunningScene();
}

void Director::leaveRunningScene() {
    if (!running_) return;
    // Touches are cancelled first, while the scene is still the running one. running_ is then
    // emptied, so runningScene() is null during onExit, and cleanup follows even if onExit throws
    // a std::exception.
    touches_.cancelAll();
    std::shared_ptr<Scene> old = std::move(running_);
    guarded([&] { old->onExit(); });
    old->cleanup();
}

Director* Director::current() {
    return currentDirector;
}

void Director::runWithScene(std::shared_ptr<Scene> scene) {
    replaceScene(std::move(scene));
}

void Director::replaceScene(std::shared_ptr<Scene> scene) {
    // A null scene is ignored, and of several requests before a frame the last one wins.
    if (scene) next_ = std::move(scene);
}

std::string Director::fullPathFor(std::string_view name) const {
    return resolver_ ? resolver_(name) : std::string(name);
}

int Director::addEventSource(std::function<void()> poll) {
    int id = nextEventSource_++;
    eventSources_.emplace_back(id, std::move(poll));
    return id;
}

void Director::removeEventSource(int id) {
    std::erase_if(eventSources_, [&](auto& e) { return e.first == id; });
}

void Director::queueTouch(TouchPhase phase, Vec2 location) {
    pendingTouches_.push_back({phase, location});
}

void Director::runAction(std::shared_ptr<Action> action, const std::shared_ptr<Node>& target) {
    actions_.addAction(std::move(action), target);
}

void Director::stopAction(Action* action) {
    actions_.removeAction(action);
}

void Director::stopAllActions(const Node* target) {
    actions_.removeAllActionsFromTarget(target);
}

std::size_t Director::actionCountFor(const Node* target) const {
    return actions_.actionCountFor(target);
}

TimerHandle Director::scheduleTimer(std::function<void(float)> callback, double interval,
                                    const std::shared_ptr<Node>& owner, bool once) {
    return scheduler_.schedule(std::move(callback), interval, owner, once);
}

void Director::cancelTimer(TimerHandle handle) {
    scheduler_.cancel(handle);
}

bool Director::isTimerScheduled(TimerHandle handle) const {
    return scheduler_.isScheduled(handle);
}

void Director::completeReplacement() {
    // next_ is emptied before any scene callback runs, so a replaceScene made in onExit or onEnter
    // stays pending for the next frame.
    std::shared_ptr<Scene> incoming = std::move(next_);
    next_.reset();
    leaveRunningScene();
    running_ = incoming;
    guarded([&] { running_->onEnter(); });
}

void Director::frame(double dt) {
    // What is started from here on, the entering scene's own start included, first steps in
    // the next frame.
    scheduler_.markFrameStart();
    actions_.markFrameStart();
    if (next_) completeReplacement();

    // The queue is moved out first: touches queued by a handler wait for the next frame.
    auto touches = std::move(pendingTouches_);
    pendingTouches_.clear();
    for (auto& t : touches)
        if (running_) touches_.dispatch(*running_, t.phase, t.location);
    // Polling a copy lets a source add or remove sources; one removed meanwhile is still polled
    // this frame.
    auto sources = eventSources_;
    for (auto& [id, poll] : sources) guarded(poll);

    if (!paused_) {
        scheduler_.update(dt);
        actions_.update(dt);
    }
    if (drawer_ && running_) guarded([&] { drawer_(*running_); });
    if (clock_) clock_->advance(dt);
    ++frames_;
}

}  // namespace engine
