/*
 * Works through a list of steps sorted by frame with one cursor, next_. Before a frame is run,
 * screenshotDue and queueTouches look ahead from the cursor without moving it; runAfterFrame then
 * carries out the other due steps and moves the cursor past them all. Called the other way round,
 * the first two would find that frame's steps already passed. Falling sprites belong to the scene,
 * and the runner keeps a callback for each that lasts until the sprite has gone.
 */
#include "harness/ScriptRunner.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "app/MyApp.h"
#include "app/nodes/Stone.h"
#include "app/nodes/Tailing.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Guard.h"
#include "engine/render/Display.h"
#include "engine/scene/Scene.h"
#include "harness/SnapshotWriter.h"

bool ScriptRunner::hasQuitStep() const {
    return std::any_of(steps_.begin(), steps_.end(),
                       [](const ScriptStep& s) { return s.kind == ScriptStep::Kind::Quit; });
}

bool ScriptRunner::screenshotDue(long frame) const {
    // The search ends at the first step of a later frame, so it relies on the sorted order. With
    // steps left at frames 5, 5 and 9, frame 5 looks at two of them.
    for (std::size_t i = next_; i < steps_.size() && steps_[i].frame <= frame; ++i)
        if (steps_[i].kind == ScriptStep::Kind::Screenshot) return true;
    return false;
}

// Leaves next_ where it is, so a second call before runAfterFrame would queue the same touches
// again.
void ScriptRunner::queueTouches(engine::Director& director, long frame) const {
    for (std::size_t i = next_; i < steps_.size() && steps_[i].frame <= frame; ++i)
        if (steps_[i].kind == ScriptStep::Kind::Touch)
            director.queueTouch(steps_[i].phase, steps_[i].point);
}

void ScriptRunner::runAfterFrame(const Stage& stage, long frame) {
    const Options& options = stage.options;
    for (; next_ < steps_.size() && steps_[next_].frame <= frame; ++next_) {
        const ScriptStep& step = steps_[next_];
        switch (step.kind) {
            // Already handed over by queueTouches; here the cursor just moves past it.
            case ScriptStep::Kind::Touch: break;
            case ScriptStep::Kind::Snapshot: {
                if (!options.recordDir) {
                    engine::Log::error("snapshot \"" + step.name +
                                       "\" needs --record DIR; skipped");
                    break;
                }
                const std::string path = options.recordPath(step.name + ".json");
                if (!stage.snapshots.write(path, frame))
                    engine::Log::error("cannot write snapshot " + path);
                break;
            }
            case ScriptStep::Kind::Screenshot: {
                std::string path = options.recordDir ? options.recordPath(step.name) : step.name;
                if (!stage.display.saveScreenshot(path))
                    engine::Log::error("cannot write screenshot " + path);
                break;
            }
            // Raises a flag and no more: steps after it that are due at the same frame still run.
            case ScriptStep::Kind::Quit: quit_ = true; break;
            case ScriptStep::Kind::Enter:
                engine::guarded([&] { stage.app.enterScene(step.name); });
                break;
            case ScriptStep::Kind::Falling: addFallingSprite(stage, step, frame); break;
        }
    }
}

// A sprite that nothing in the game makes, made from the ball's image and put above everything
// in the running scene; it is stepped from the next frame on.
void ScriptRunner::addFallingSprite(const Stage& stage, const ScriptStep& step, long frame) {
    engine::Scene* scene = stage.director.runningScene();
    if (!scene) {
        engine::Log::error("falling sprite \"" + step.name + "\" at frame " +
                           std::to_string(frame) + ": no scene runs yet; skipped");
        return;
    }
    auto stepper = [](auto sprite) {
        // A weak pointer, so that this list does not keep a removed sprite alive.
        return [weak = std::weak_ptr(sprite)](float dt) {
            auto s = weak.lock();
            if (!s || !s->parent()) return false;
            s->onUpdate(dt);
            return true;
        };
    };
    const std::string image = "Sp_QvJueSe01.png";  // as MainScene::createBall
    std::shared_ptr<engine::Sprite> sprite;
    if (step.sprite == ScriptStep::Sprite::Stone) {
        auto stone = Stone::create(image);
        if (step.acceleration) stone->p_acc = *step.acceleration;
        // The sprite has no parent yet, and a step taken now would drop it from the list. It gets
        // one at the end of this function, before stepFallingSprites can run.
        fallingSprites_.push_back(stepper(stone));
        sprite = stone;
    } else {
        auto tailing = Tailing::create(image);
        fallingSprites_.push_back(stepper(tailing));
        sprite = tailing;
    }
    sprite->setName(step.name);
    sprite->setPosition(step.point);
    scene->addChild(sprite, std::numeric_limits<int>::max());
}

void ScriptRunner::stepFallingSprites(float dt) {
    // One pass both steps each sprite and erases those whose callback returns false.
    std::erase_if(fallingSprites_, [dt](const auto& step) { return !step(dt); });
}
