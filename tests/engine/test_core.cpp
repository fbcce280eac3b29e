// The frame, timers, actions, scene replacement and touch delivery of the engine core.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/action/CallFunc.h"
#include "engine/action/DelayTime.h"
#include "engine/action/MoveBy.h"
#include "engine/action/RepeatForever.h"
#include "engine/action/Sequence.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60;

// A director whose scene is already running: the constructor's own frame brings it on stage, so
// tests count their frames from there.
struct Stage {
    Director director;
    std::shared_ptr<Scene> scene = Scene::create();
    Stage() {
        director.runWithScene(scene);
        director.frame(kFrame);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) director.frame(kFrame);
    }
};

// A scene that writes its enter and exit into a shared list.
class TraceScene : public Scene {
  public:
    TraceScene(std::string name, std::vector<std::string>& trace)
        : name_(std::move(name)), trace_(trace) {}
    void onEnter() override {
        // The base class goes first on entry and last on exit, so the scene's own lines are
        // written while the base still counts it as entered.
        Scene::onEnter();
        trace_.push_back("enter " + name_);
    }
    void onExit() override {
        trace_.push_back("exit " + name_);
        Scene::onExit();
    }

  private:
    std::string name_;
    // A reference, so the list must outlive the scene, including an exit that comes when the
    // director is destroyed.
    std::vector<std::string>& trace_;
};

}  // namespace

TEST(Scheduler, IntervalsAtSixtyFramesASecond) {
    Stage s;
    int everyFrame = 0, halfSecond = 0, once = 0;
    s.director.scheduler().schedule([&](float) { ++everyFrame; }, 0);
    s.director.scheduler().schedule([&](float) { ++halfSecond; }, 0.5);
    // The last argument makes the timer fire a single time; it is due after 15 frames and stays
    // silent for the other 75.
    s.director.scheduler().schedule([&](float) { ++once; }, 0.25, nullptr, true);
    s.frames(29);
    EXPECT_EQ(halfSecond, 0);
    s.frames(1);
    EXPECT_EQ(halfSecond, 1);  // due at exactly 30 frames, not a frame late
    s.frames(60);
    EXPECT_EQ(everyFrame, 90);
    // Fired at frames 30, 60 and 90, so the interval does not slip as it repeats.
    EXPECT_EQ(halfSecond, 3);
    EXPECT_EQ(once, 1);
}

TEST(Scheduler, CancelInsideCallbacks) {
    Stage s;
    auto& sched = s.director.scheduler();
    int a = 0, b = 0, added = 0;
    // Declared ahead of the first timer so that its callback can refer to it; the handle is filled
    // in below, before any frame runs.
    TimerHandle hb;
    TimerHandle ha = sched.schedule(
        [&](float) {
            ++a;
            sched.cancel(ha);  // itself
            sched.cancel(hb);  // a later timer of the same frame
            sched.schedule([&](float) { ++added; }, 0);
        },
        0);
    hb = sched.schedule([&](float) { ++b; }, 0);
    s.frames(1);
    EXPECT_EQ(a, 1);
    // The first timer cancelled it earlier in the same frame, before its turn came.
    EXPECT_EQ(b, 0);
    EXPECT_EQ(added, 0);  // what is added in a frame starts on the next
    s.frames(2);
    EXPECT_EQ(a, 1);
    // The first callback ran once and so added one timer, which then fired in each of these two
    // frames.
    EXPECT_EQ(added, 2);
    sched.cancel(ha);  // a stale handle does nothing
    // The new timer may take a place freed by a cancelled one. Cancelling through the old handle
    // must then leave the new timer alone.
    TimerHandle reused = sched.schedule([](float) {}, 0);
    sched.cancel(hb);
    EXPECT_TRUE(sched.isScheduled(reused));
}

TEST(Scheduler, PauseAllResumesExactlyWhatItPaused) {
    Stage s;
    auto& sched = s.director.scheduler();
    int a = 0, b = 0, c = 0;
    TimerHandle ha = sched.schedule([&](float) { ++a; }, 0);
    TimerHandle hb = sched.schedule([&](float) { ++b; }, 0);
    // The returned list holds the timers this very call paused, so that its caller can resume
    // those and no others.
    auto first = sched.pauseAllTimers();
    ASSERT_EQ(first.size(), 2u);
    // A timer made while paused runs, and a second pause takes only it.
    TimerHandle hc = sched.schedule([&](float) { ++c; }, 0);
    s.frames(2);
    EXPECT_EQ(a + b, 0);
    EXPECT_EQ(c, 2);
    auto second = sched.pauseAllTimers();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0], hc);
    // Resuming the first list leaves the third timer paused, as it belongs to the second.
    sched.resumeTimers(first);
    s.frames(1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 2);  // still paused by the second call
    EXPECT_TRUE(sched.isTimerPaused(hc));
    EXPECT_FALSE(sched.isTimerPaused(ha));
    EXPECT_FALSE(sched.isTimerPaused(hb));
}

// Pausing must hold back the node's timer and its action alike, and the paused time must not be
// made up later.
TEST(Node, PausedNodeStandsStillAndGoesOnAfterResume) {
    Stage s;
    auto node = Node::create();
    s.scene->addChild(node);
    int ticks = 0;
    node->schedule([&](float) { ++ticks; }, 0);
    node->runAction(MoveBy::create(1.0, {60, 0}));
    s.frames(30);
    // 30 frames are half of the one-second move, so half of 60.
    EXPECT_FLOAT_EQ(node->position().x, 30);
    node->pause();
    s.frames(30);
    EXPECT_FLOAT_EQ(node->position().x, 30);
    EXPECT_EQ(ticks, 30);
    node->resume();
    s.frames(30);
    EXPECT_FLOAT_EQ(node->position().x, 60);
    // 90 frames have passed, of which the 30 paused ones do not count.
    EXPECT_EQ(ticks, 60);
    // The move has ended by now, and a finished action is no longer counted.
    EXPECT_EQ(node->numberOfRunningActions(), 0);
}

TEST(Node, RemoveWithCleanupEndsActionsTimersAndListener) {
    Stage s;
    auto parent = Node::create();
    auto child = Node::create();
    parent->addChild(child);
    s.scene->addChild(parent);
    int ticks = 0;
    child->schedule([&](float) { ++ticks; }, 0);
    child->runAction(RepeatForever::create(MoveBy::create(1, {1, 0})));
    // An empty listener is enough here: the test asks whether it is still attached, not what it
    // does.
    child->setTouchListener({});
    s.frames(1);
    // The removal is asked of the parent, yet the child's action, timer and listener must go as
    // well.
    parent->removeFromParent();
    EXPECT_EQ(child->numberOfRunningActions(), 0);
    EXPECT_EQ(child->touchListener(), nullptr);
    EXPECT_FALSE(child->isRunning());
    // Back in a running scene, a timer that had merely been paused would tick again. The count
    // staying at 1 shows that it was ended.
    s.scene->addChild(parent);
    s.frames(5);
    EXPECT_EQ(ticks, 1);
}

TEST(Node, ChildrenCanBeRemovedFromTheirOwnCallbacks) {
    Stage s;
    auto node = Node::create();
    s.scene->addChild(node);
    bool called = false;
    node->runAction(Sequence::create({DelayTime::create(0.1), CallFunc::create([&] {
                                          called = true;
                                          // After this and the next line neither the scene nor the
                                          // test holds the node, while its own action is still
                                          // being run. The engine has to get through the rest of
                                          // that step without it.
                                          node->removeFromParent();
                                          node.reset();
                                      })}));
    // The delay of 0.1 s is 6 frames, so the callback falls well inside these 10.
    s.frames(10);
    EXPECT_TRUE(called);
    EXPECT_TRUE(s.scene->children().empty());
}

TEST(Node, DrawOrderByZThenArrival) {
    auto parent = Node::create();
    std::vector<std::string> names;
    for (auto [name, z] :
         std::vector<std::pair<std::string, int>>{{"a", 2}, {"b", -1}, {"c", 2}, {"d", 0}}) {
        auto n = Node::create();
        n->setName(name);
        parent->addChild(n, z);
    }
    for (auto& c : parent->sortedChildren()) names.push_back(c->name());
    // The lowest z comes first: b at -1, d at 0, then a and c, which share 2 and keep the order in
    // which they were added.
    EXPECT_EQ(names, (std::vector<std::string>{"b", "d", "a", "c"}));
    EXPECT_EQ(parent->getChildByName("c")->localZOrder(), 2);
}

TEST(Node, WorldPositionThroughScaledParents) {
    auto root = Node::create();
    root->setPosition(100, 50);
    root->setScale(2);
    auto child = Node::create();
    child->setPosition(10, 5);
    root->addChild(child);
    // The parent's scale applies to the child's offset: 100 + 2 * 10 = 120 and 50 + 2 * 5 = 60.
    EXPECT_EQ(child->worldPosition(), Vec2(120, 60));
    // The point (1, 1) lies in the child's space and is doubled too, which adds 2 to each
    // coordinate.
    EXPECT_EQ(child->convertToWorldSpace({1, 1}), Vec2(122, 62));
}

TEST(Director, ReplacementPendsForOneFrameWithExitBeforeEnter) {
    std::vector<std::string> trace;  // outlives the Director, which ends the last scene
    Director director;
    auto first = std::make_shared<TraceScene>("first", trace);
    director.runWithScene(first);
    director.frame(kFrame);
    EXPECT_EQ(director.runningScene(), first.get());
    auto second = std::make_shared<TraceScene>("second", trace);
    // Only asks for the change: the first scene stays the running one until the next frame.
    director.replaceScene(second);
    EXPECT_TRUE(director.isReplacePending());
    EXPECT_EQ(director.runningScene(), first.get());
    director.frame(kFrame);
    EXPECT_FALSE(director.isReplacePending());
    EXPECT_EQ(director.runningScene(), second.get());
    // The second scene's exit is not in the list, because the director that will end it still
    // lives.
    EXPECT_EQ(trace, (std::vector<std::string>{"enter first", "exit first", "enter second"}));
    EXPECT_FALSE(first->isRunning());
}

TEST(Director, PauseStopsTimersAndActionsOnly) {
    Stage s;
    auto node = Node::create();
    s.scene->addChild(node);
    node->runAction(MoveBy::create(1, {60, 0}));
    int ticks = 0;
    s.director.scheduler().schedule([&](float) { ++ticks; }, 0);
    // The frames go on being run while paused, but none of them reaches the timer or the action.
    s.director.pause();
    s.frames(10);
    EXPECT_EQ(ticks, 0);
    EXPECT_FLOAT_EQ(node->position().x, 0);
    s.director.resume();
    s.frames(10);
    EXPECT_EQ(ticks, 10);
    // Ten frames of a 60-unit move over one second give 10; the ten paused frames are not caught
    // up.
    EXPECT_FLOAT_EQ(node->position().x, 10);
}

namespace {
using Step = std::pair<long, double>;  // a frame and the time it gave

// An action that never ends and notes each step it takes.
class StepRecorder : public Action {
  public:
    explicit StepRecorder(std::vector<Step>& steps) : steps_(steps) {}
    void step(double dt) override { steps_.emplace_back(Director::current()->frameCount(), dt); }
    // Never done, so the action keeps recording for as long as the test runs frames.
    bool isDone() const override { return false; }

  private:
    std::vector<Step>& steps_;
};

// A scene that calls a function once it is on the stage.
class EnterCallScene : public Scene {
  public:
    explicit EnterCallScene(std::function<void()> f) : f_(std::move(f)) {}
    void onEnter() override {
        // The base class goes first, so that the scene is already running when the function starts
        // timers and actions.
        Scene::onEnter();
        f_();
    }

  private:
    std::function<void()> f_;
};
}  // namespace

// Starts the same two timers and action from five different points of a frame. Wherever the start
// falls, the first step must come in the next frame and carry that frame's time, not the time of
// the frame in which it was started.
TEST(Director, WhatStartsDuringAFrameTakesItsFirstStepInTheNextByThatFramesTime) {
    enum class From { Touch, Event, Timer, Action, SceneEntry };
    const std::pair<From, const char*> cases[] = {{From::Touch, "a touch"},
                                                  {From::Event, "an event source"},
                                                  {From::Timer, "a timer"},
                                                  {From::Action, "an action"},
                                                  {From::SceneEntry, "a scene's entry"}};
    for (auto [from, what] : cases) {
        SCOPED_TRACE(what);
        Stage s;
        auto probe = Node::create();
        std::vector<Step> everyFrame, interval, action;
        bool started = false;
        auto start = [&] {
            // Some of the starters, such as the event source, can call this again in later frames;
            // just the first call may schedule anything.
            if (std::exchange(started, true)) return;
            auto note = [&](std::vector<Step>& to) {
                return [&](float dt) { to.emplace_back(s.director.frameCount(), dt); };
            };
            probe->schedule(note(everyFrame), 0);
            probe->schedule(note(interval), 0.05);
            probe->runAction(std::make_shared<StepRecorder>(action));
        };
        // Here the probe has to be in the new scene before that scene is entered, since the entry
        // itself makes the start.
        if (from == From::SceneEntry) {
            auto next = std::make_shared<EnterCallScene>(start);
            next->addChild(probe);
            s.director.replaceScene(next);
        } else {
            s.scene->addChild(probe);
        }
        switch (from) {
            case From::Touch: {
                TouchListener t;
                t.onBegan = [&](const Touch&) {
                    start();
                    return true;
                };
                probe->setTouchListener(t);
                s.director.queueTouch(TouchPhase::Began, {10, 10});
                break;
            }
            case From::Event: s.director.addEventSource(start); break;
            case From::Timer:
                s.director.scheduler().schedule([&](float) { start(); }, 0, nullptr, true);
                break;
            case From::Action: probe->runAction(CallFunc::create(start)); break;
            case From::SceneEntry: break;
        }
        // Read between frames, the count is the number the coming frame will see. The start
        // therefore happens in frame n and the first steps are due in n + 1.
        const long n = s.director.frameCount();
        s.director.frame(kFrame);  // the start
        EXPECT_TRUE(started);
        // Nothing may have stepped yet, not even the timers with interval 0.
        EXPECT_TRUE(everyFrame.empty() && interval.empty() && action.empty());
        s.director.frame(0.025);  // a longer frame: its own time is the first counted
        s.frames(2);
        ASSERT_FALSE(everyFrame.empty() || action.empty() || interval.empty());
        // Timer callbacks get their time as a float, so the expected value is narrowed the same
        // way; the action below gets the double unchanged.
        EXPECT_EQ(everyFrame.front(), Step(n + 1, static_cast<float>(0.025)));
        EXPECT_EQ(action.front(), Step(n + 1, 0.025));
        // 0.025 + 1/60 falls short of 0.05; one more frame passes it.
        EXPECT_EQ(interval.front().first, n + 3);
        // One call each for frames n + 1, n + 2 and n + 3.
        EXPECT_EQ(everyFrame.size(), 3u);
    }
}

namespace {
// A node whose listener logs each phase it receives under a given name. The callbacks hold a
// pointer to the probe, so a probe must stay where it was built for as long as its node can be
// touched.
struct TouchProbe {
    std::shared_ptr<Node> node = Node::create();
    std::vector<std::string>* log;
    TouchProbe(const std::string& name, bool claim, bool swallow, std::vector<std::string>& l)
        : log(&l) {
        TouchListener t;
        t.swallow = swallow;
        t.onBegan = [name, claim, this](const Touch&) {
            log->push_back(name + " began");
            // Claiming decides whether this listener hears of the rest of the touch: one that
            // refuses gets no moved or ended.
            return claim;
        };
        t.onMoved = [name, this](const Touch&) { log->push_back(name + " moved"); };
        t.onEnded = [name, this](const Touch&) { log->push_back(name + " ended"); };
        node->setTouchListener(t);
    }
};
}  // namespace

TEST(Touch, TopmostFirstClaimAndSwallow) {
    struct Case {
        const char* what;
        bool topClaims, topSwallows;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"swallowing claim hides the touch below",
         true,
         true,
         {"top began", "top moved", "top ended"}},
        {"a claim that does not swallow lets the next ask",
         true,
         false,
         {"top began", "bottom began", "top moved", "bottom moved", "top ended", "bottom ended"}},
        {"a refusal passes the touch on",
         false,
         true,
         {"top began", "bottom began", "bottom moved", "bottom ended"}},
    };
    for (const auto& c : cases) {
        Stage s;
        std::vector<std::string> log;
        TouchProbe bottom("bottom", true, true, log), top("top", c.topClaims, c.topSwallows, log);
        s.scene->addChild(bottom.node, 1);
        s.scene->addChild(top.node, 1);  // same z, added later: on top
        // All three phases wait in the queue and are delivered in order within a single frame.
        s.director.queueTouch(TouchPhase::Began, {10, 10});
        s.director.queueTouch(TouchPhase::Moved, {12, 10});
        s.director.queueTouch(TouchPhase::Ended, {12, 10});
        s.frames(1);
        EXPECT_EQ(log, c.expected) << c.what;
    }
}

// All three listeners would claim and swallow. If the paused or the hidden one were asked, it
// would be in the log and the bottom one would hear nothing.
TEST(Touch, PausedAndHiddenListenersAreSkipped) {
    Stage s;
    std::vector<std::string> log;
    TouchProbe bottom("bottom", true, true, log), paused("paused", true, true, log),
        hidden("hidden", true, true, log);
    auto hiddenParent = Node::create();
    // The node with the listener is itself left visible; it is hidden through its parent, so the
    // check has to look further up the tree.
    hiddenParent->setVisible(false);
    hiddenParent->addChild(hidden.node);
    s.scene->addChild(bottom.node, 0);
    s.scene->addChild(paused.node, 5);
    s.scene->addChild(hiddenParent, 10);
    paused.node->pause();
    s.director.queueTouch(TouchPhase::Began, {1, 1});
    s.director.queueTouch(TouchPhase::Ended, {1, 1});
    s.frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"bottom began", "bottom ended"}));
}

TEST(Touch, AListenerThatRemovesItsOwnNodeIsSafeAndKeepsItsSwallowSetting) {
    for (bool swallow : {true, false}) {
        Stage s;
        std::vector<std::string> log;
        TouchProbe bottom("bottom", true, true, log);
        s.scene->addChild(bottom.node, 0);
        auto top = Node::create();
        TouchListener t;
        t.swallow = swallow;
        // A plain pointer, because a shared one kept in the listener would make the node own
        // itself and never be freed.
        t.onBegan = [&, raw = top.get()](const Touch&) {
            raw->removeFromParent();  // drops this very listener
            // The node has just been removed, yet the callback still uses what it captured and
            // returns a claim, so the listener must outlast its own removal until the call is
            // over.
            log.push_back("top began");
            return true;
        };
        top->setTouchListener(t);
        s.scene->addChild(top, 1);
        // Leaves the scene as the node's owner, so that the removal in the callback really takes
        // away its last lasting hold.
        top.reset();
        s.director.queueTouch(TouchPhase::Began, {1, 1});
        s.director.queueTouch(TouchPhase::Ended, {1, 1});
        s.frames(1);
        std::vector<std::string> expected = {"top began"};
        // Swallowing still counts after the node has gone, so the bottom listener hears nothing.
        // Without it the touch goes on down, and the bottom listener gets both phases.
        if (!swallow) expected.insert(expected.end(), {"bottom began", "bottom ended"});
        EXPECT_EQ(log, expected) << "swallow " << swallow;
    }
}
