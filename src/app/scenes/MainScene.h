#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/nodes/Box.h"
#include "app/scenes/GameScene.h"
#include "engine/base/Color.h"
#include "engine/core/TimerHandle.h"

namespace engine {
class Label;
class LayerColor;
class Sprite;
}  // namespace engine

// The play scene: the path, the ball, the score, and a run from the starting touch to the end.
class MainScene : public GameScene {
  public:
    // Steps of the path lattice, from the top-face image's size: one unit short of half the
    // rhombus.
    struct RoadShape {
        int zDrop;
        std::vector<int> left;   // -1 an up-left step, +1 an up-right step
        std::vector<int> right;  // the last tile is the join
    };
    static const RoadShape ROAD_SHAPES[6];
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
    std::shared_ptr<Box> infoBox();
    void infoFirstBox();
    void createScene();
    void addNewBox();
    void roadModeA(int z, engine::Vec2 pos) { roadMode(ROAD_SHAPES[0], z, pos); }
    void roadModeB(int z, engine::Vec2 pos) { roadMode(ROAD_SHAPES[1], z, pos); }
    void roadModeC(int z, engine::Vec2 pos) { roadMode(ROAD_SHAPES[2], z, pos); }
    void roadModeD(int z, engine::Vec2 pos) { roadMode(ROAD_SHAPES[3], z, pos); }
    void roadModeE(int z, engine::Vec2 pos) { roadMode(ROAD_SHAPES[4], z, pos); }
    void roadModeF(int z, engine::Vec2 pos) { roadMode(ROAD_SHAPES[5], z, pos); }

    // --- the run
    void Update(float dt);
    bool onTouch(const std::string& event, float x, float y);
    bool ballCollision();
    // The collision test for a ball at `ball` (world) with the path `drop` units lower than now:
    // the position in arr_box of the last tile the test point lies on, or -1. With `refill` the
    // tested tiles' arr_reality is rewritten, as the run loop's own test does.
    int lastTileUnder(engine::Vec2 ball, float drop, bool refill) const;
    static bool isCollidePolygonAndPoint(engine::Vec2 point,
                                         const std::vector<engine::Vec2>& vertices);
    void rushScore(int n);
    void rushTitleCoin();

    // --- the end of a run
    void changeColor();
    void shakeScene(float force);
    void screen();
    void gameOver();
    void resurrection();

    // The seed from a clock reading: its decimal digits written backwards, the first six of them.
    static std::uint64_t seedFromTime(std::int64_t unixSeconds);
    // dx and dy of a path step.
    float stepX() const { return stepX_; }
    float stepY() const { return stepY_; }
    // BG_COLOR by its 1-based row.
    engine::Color3B bgColor(int row) const;

    void describe(nlohmann::json& out) const override;

    // --- nodes
    std::shared_ptr<engine::Node> titleLayer;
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
    void roadMode(const RoadShape& shape, int z, engine::Vec2 pos);
    void placeTile(const std::shared_ptr<Box>& tile, engine::Vec2 topVertex, int zOrder);
    void pickUp(std::size_t coinIndex);
    void endOfRun();
    void playEffect(const std::string& file);
    engine::Vec2 ballPosition() const;

    std::optional<int> lastBannerNumber_;  // the share banner's number, for checks
    float stepX_ = 47;
    float stepY_ = 27;
    float topW_ = 96;
    float topH_ = 56;
};
