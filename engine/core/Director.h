#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/PathResolver.h"
#include "engine/base/Size.h"
#include "engine/base/TouchEvent.h"
#include "engine/base/Vec2.h"
#include "engine/core/ActionManager.h"
#include "engine/core/Scheduler.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/scene/NodeServices.h"

namespace engine {

class Clock;
class Scene;

// The hub of the engine: the running scene and its replacement, the frame, and the scheduler,
// action manager and touch dispatcher that the frame drives. The most recently made Director is
// the current one, and the services that nodes reach for their actions and timers.
class Director : public NodeServices {
  public:
    Director();
    ~Director();
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    static Director* current();

    Scheduler& scheduler() { return scheduler_; }
    ActionManager& actionManager() { return actions_; }
    TouchDispatcher& touchDispatcher() { return touches_; }

    // --- scenes: the first is started, later ones replace it at the next frame
    void runWithScene(std::shared_ptr<Scene> scene);
    void replaceScene(std::shared_ptr<Scene> scene);
    bool isReplacePending() const { return next_ != nullptr; }
    Scene* runningScene() const { return running_.get(); }
    const std::shared_ptr<Scene>& runningSceneShared() const { return running_; }

    // --- design area and screen
    void setDesignSize(Size s) { designSize_ = s; }
    Size designSize() const override { return designSize_; }
    Size winSize() const { return designSize_; }
    void setFrameSize(Size pixels) { frameSize_ = pixels; }
    Size frameSize() const { return frameSize_; }

    // --- services given by the program
    void setClock(Clock* clock) { clock_ = clock; }
    Clock* clock() const { return clock_; }
    // Maps a resource name to a full path ("" when not found).
    void setResourceResolver(PathResolver f) { resolver_ = std::move(f); }
    std::string fullPathFor(std::string_view name) const override;
    // Called once a frame, after touches, for events from outside (HTTP replies).
    int addEventSource(std::function<void()> poll);
    void removeEventSource(int id);
    // Draws the running scene at the end of a frame.
    void setDrawer(std::function<void(Scene&)> drawer) { drawer_ = std::move(drawer); }

    // --- input
    void queueTouch(TouchPhase phase, Vec2 designLocation);

    // --- the frame: pending replacement, touches and events, timers, actions, drawing. A timer
    // or action started during a frame (the entering scene's included) first steps in the next.
    void frame(double dt);
    long frameCount() const { return frames_; }

    // Stops timers and actions (drawing and input go on) until resume.
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }

    // Ends the running scene (it is told it leaves) and drops a pending one.
    void purge();

    // Asks the program's main loop to end.
    void end() { ended_ = true; }
    bool hasEnded() const { return ended_; }

    // --- NodeServices: the action manager's and the scheduler's, for nodes
    void runAction(std::shared_ptr<Action> action, const std::shared_ptr<Node>& target) override;
    void stopAction(Action* action) override;
    void stopAllActions(const Node* target) override;
    std::size_t actionCountFor(const Node* target) const override;
    TimerHandle scheduleTimer(std::function<void(float)> callback, double interval,
                              const std::shared_ptr<Node>& owner, bool once) override;
    void cancelTimer(TimerHandle handle) override;
    bool isTimerScheduled(TimerHandle handle) const override;

  private:
    void completeReplacement();
    // The running scene's touch is cancelled, it is told it leaves and is cleaned up.
    void leaveRunningScene();

    Scheduler scheduler_;
    ActionManager actions_;
    TouchDispatcher touches_;
    std::shared_ptr<Scene> running_;
    std::shared_ptr<Scene> next_;
    Size designSize_{640, 1136};
    Size frameSize_{640, 1136};
    Clock* clock_ = nullptr;
    PathResolver resolver_;
    std::vector<std::pair<int, std::function<void()>>> eventSources_;
    int nextEventSource_ = 1;
    std::function<void(Scene&)> drawer_;
    std::vector<TouchEvent> pendingTouches_;
    long frames_ = 0;
    bool paused_ = false;
    bool ended_ = false;
    Director* previous_ = nullptr;
};

}  // namespace engine
