#include "harness/Autoplay.h"

#include <cmath>

#include "app/scenes/MainScene.h"
#include "app/scenes/RunLoop.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Widget.h"

namespace {
constexpr double kFrame = RunLoop::kTimeStep;
constexpr double kScroll = RunLoop::kScrollFactor;
constexpr int kHorizon = 40;
constexpr int kTitleWait = 30;
}  // namespace

int Autoplay::framesOnPath(const MainScene& scene, double speed, int horizon) {
    // Replays the run loop's motion: the ball moves sideways, the path scrolls down.
    const engine::Vec2 ball = scene._ball->worldPosition();
    const double drop = std::abs(speed) * kFrame * kScroll;
    for (int f = 1; f <= horizon; ++f) {
        const engine::Vec2 at(static_cast<float>(ball.x + speed * kFrame * f), ball.y);
        if (scene.lastTileUnder(at, static_cast<float>(drop * f), false) < 0) return f - 1;
    }
    return horizon;
}

void Autoplay::beforeFrame(engine::Director& director) {
    if (!active()) return;
    elapsed_ += kFrame;
    auto* scene = dynamic_cast<MainScene*>(director.runningScene());
    if (!scene || director.isReplacePending() || scene->isOver || !scene->_ball) return;
    const engine::Vec2 centre(director.designSize().width / 2, director.designSize().height / 2);
    auto tap = [&] {
        director.queueTouch(engine::TouchPhase::Began, centre);
        director.queueTouch(engine::TouchPhase::Ended, centre);
    };
    // Under the title overlay it waits half a second, so that a script may pick a mode itself,
    // then picks play mode 1; that touch counts as the first of the scene's two start touches.
    if (scene->titleLayer && scene->titleLayer->parent() == scene) {
        if (++titleFrames_ < kTitleWait) return;
        titleFrames_ = 0;
        if (engine::ui::Widget* mode =
                engine::ui::seekByName(*scene->titleLayer, "Bt_QvMoShi01_en")) {
            const engine::Vec2 at = mode->convertToWorldSpace(
                {mode->contentSize().width / 2, mode->contentSize().height / 2});
            director.queueTouch(engine::TouchPhase::Began, at);
            director.queueTouch(engine::TouchPhase::Ended, at);
        }
        return;
    }
    if (scene->firstKick > 0) {
        tap();
        return;
    }
    if (cooldown_ > 0) {
        --cooldown_;
        return;
    }
    const int ahead = framesOnPath(*scene, scene->ballSpeed, kHorizon);
    if (ahead >= 3) return;
    if (framesOnPath(*scene, -scene->ballSpeed, kHorizon) > ahead) {
        tap();
        cooldown_ = 2;
    }
}
