#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Scene.h"
#include "engine/ui/Widget.h"

namespace engine {
class Label;
}

class RatingPrompt;

// The result of a run, slid in over the play scene: score, best of the mode, diamonds, and
// replay, leaderboard, share and home; a tap in the top-right corner leads to the shop. It hosts
// the rating prompt.
class GameOverLayer : public engine::Scene {
  public:
    GameOverLayer();
    ~GameOverLayer() override;
    std::string className() const override { return "GameOverLayer"; }

    // The enter notification runs the score-and-rating step again (it ran once when built).
    void onEnter() override;
    bool onTouch(const std::string& event, float x, float y);
    void onOK(engine::ui::Widget* sender, engine::ui::TouchEventType type);
    void shareButtonPressed(int steps);
    void setScore(int score);
    // The wall-clock seconds now when more than 45 s have passed since the stored
    // "interstitialTime", else nothing. The caller asks for the advert and stores the time.
    static std::optional<std::int64_t> interstitialDue();

    // --- the rating prompt
    void PingFenON();
    void PingFen();
    void onPingFenOK();
    void onPingFenCancel();

    std::shared_ptr<engine::Node> _uiNode;
    std::shared_ptr<engine::ui::Widget> _widget;
    std::vector<engine::ui::Widget*> _btns;
    int MASK_LAYER_TAG = 0;

  private:
    void scoreAndRating();
    void interstitialRule();

    std::shared_ptr<engine::Label> scoreLabel_;
    std::shared_ptr<engine::Label> bestLabel_;
    std::unique_ptr<RatingPrompt> prompt_;
};
