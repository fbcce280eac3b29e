#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/nodes/Box.h"
#include "app/scenes/GameScene.h"
#include "app/scenes/PathBuilder.h"
#include "app/scenes/RunEndEffects.h"
#include "app/scenes/RunLoop.h"
#include "app/scenes/TitleLayer.h"
#include "engine/base/Color.h"
#include "engine/scene/TimerHandle.h"

namespace engine {
class Label;
class LayerColor;
class Sprite;
}  // namespace engine

// The play scene: the path, the ball, the score, and a run from the starting touch to the end.
// Its path builder, run loop and end-of-run effects do the work on the scene's state below.
class MainScene : public GameScene {
  public:
    static const engine::Color3B BG_COLOR_TABLE[10];

    MainScene();
    std::string className() const override { return "MainScene"; }
    engine::Node* uiRoot() override { return _uiNode.get(); }

    void reset();
    void onEnter() override;
    void onExit() override;
    void createBall();
    void changeBallColor();
    void pauseButtonKick(engine::Node* event, engine::TouchPhase eventType);

    // --- the path
    std::shared_ptr<Box> infoBox() { return path_.infoBox(); }
    void infoFirstBox() { path_.infoFirstBox(); }
    void createScene() { path_.createScene(); }
    void addNewBox() { path_.addNewBox(); }
    void roadModeA(int z, engine::Vec2 pos) { roadMode(0, z, pos); }
    void roadModeB(int z, engine::Vec2 pos) { roadMode(1, z, pos); }
    void roadModeC(int z, engine::Vec2 pos) { roadMode(2, z, pos); }
    void roadModeD(int z, engine::Vec2 pos) { roadMode(3, z, pos); }
    void roadModeE(int z, engine::Vec2 pos) { roadMode(4, z, pos); }
    void roadModeF(int z, engine::Vec2 pos) { roadMode(5, z, pos); }

    // --- the run
    void Update(float dt) { run_.Update(dt); }
    bool onTouch(const std::string& event, float x, float y) { return run_.onTouch(event, x, y); }
    bool ballCollision() { return run_.ballCollision(); }
    // The collision test for a ball at `ball` (world) with the path `drop` units lower than now:
    // the position in arr_box of the last tile the test point lies on, or -1. With `refill` the
    // tested tiles' arr_reality is rewritten, as the run loop's own test does.
    int lastTileUnder(engine::Vec2 ball, float drop, bool refill) const {
        return run_.lastTileUnder(ball, drop, refill);
    }
    static bool isCollidePolygonAndPoint(engine::Vec2 point,
                                         const std::vector<engine::Vec2>& vertices) {
        return RunLoop::isCollidePolygonAndPoint(point, vertices);
    }
    void rushScore(int n) { run_.rushScore(n); }
    void rushTitleCoin();
    // The path's colour cycle: the next BG_COLOR row every 15 s, into _color.
    void startColourCycle();
    // Cancels a timer of the scene and forgets its handle.
    void stopTimer(std::optional<engine::TimerHandle>& timer);

    // --- the end of a run
    void changeColor();
    void shakeScene(float force) { end_.shakeScene(force); }
    void screen() { end_.screen(); }
    void gameOver() { end_.gameOver(); }
    void resurrection() { end_.resurrection(); }

    // The seed from a clock reading: its decimal digits written backwards, the first six of them.
    static std::uint64_t seedFromTime(std::int64_t unixSeconds);
    // dx and dy of a path step.
    float stepX() const { return path_.stepX(); }
    float stepY() const { return path_.stepY(); }
    // BG_COLOR by its 1-based row.
    engine::Color3B bgColor(int row) const;

    void describe(nlohmann::json& out) const override;

    // --- nodes
    std::shared_ptr<TitleLayer> titleLayer;
    std::shared_ptr<engine::Node> _uiNode;
    std::shared_ptr<engine::LayerColor> bgNode;
    std::shared_ptr<engine::Node> centerNode;
    std::shared_ptr<engine::Label> scoreLab;
    std::shared_ptr<engine::Label> _explain;
    std::shared_ptr<engine::Sprite> _ball;
    std::shared_ptr<engine::Sprite> upBall;
    std::shared_ptr<engine::Node> pauseUiLayer;

    // --- run state
    int firstKick = 1;
    bool isOver = false;
    int score = 0;
    double ballSpeed = 0;
    double ballSpeed2 = 280;
    double resetTime = 1;
    int z = 200000;
    int boxNum = 0;
    int boxrecord = 0;
    std::vector<std::shared_ptr<Box>> arr_box;
    std::vector<std::shared_ptr<engine::Node>> arr_coin;
    bool boxLock = true;
    int deadPos = 0;
    int colorMode = 1;
    int coinNum = 0;
    engine::Color3B ballColor{255, 255, 255};
    std::vector<engine::Color3B> BG_COLOR;
    std::optional<engine::TimerHandle> Update_;
    std::optional<engine::TimerHandle> _color;

  private:
    void roadMode(int shape, int z, engine::Vec2 pos) {
        path_.roadMode(PathBuilder::ROAD_SHAPES[shape], z, pos);
    }

    PathBuilder path_{*this};
    RunEndEffects end_{*this};
    RunLoop run_{*this, path_, end_};
};
