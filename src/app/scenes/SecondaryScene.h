#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "app/scenes/GameScene.h"
#include "engine/scene/TimerHandle.h"
#include "engine/ui/Widget.h"

// What the stand-alone title and result scenes share: their layout (chosen by the screen's pixel
// height), six buttons with one handler, and a shake of three of them every 3 s.
class SecondaryScene : public GameScene {
  public:
    enum Tag { RATE = 1, PLAY = 2, SOUND = 3, LEADERBOARD = 4, MORE = 5, SHARE = 6 };

    void onEnter() override;
    engine::Node* uiRoot() override { return _uiNode.get(); }
    void onOK(engine::ui::Widget* sender, engine::ui::TouchEventType type);
    void shareButtonPressed(int steps);
    void iconShake();

    std::shared_ptr<engine::Node> _uiNode;
    // The layout root: the child of _uiNode tagged 3.
    engine::Node* uiNode = nullptr;
    std::vector<engine::ui::Widget*> _btns;
    std::vector<engine::Node*> arr_shake;
    std::optional<engine::TimerHandle> _shake;

  protected:
    SecondaryScene();
    // Loads the layout into _uiNode and wires the six buttons; returns the layout root.
    std::shared_ptr<engine::ui::Widget> loadLayout();
    void startShake();
    engine::ui::Widget* widget(const char* name) const;
    // A system-font label as both scenes show scores: "Arial-BoldMT" 38, black, scale 0.7,
    // anchored at its bottom-right corner.
    static std::shared_ptr<engine::Node> scoreLabel(int value, engine::Vec2 at);
    // The score step of both scenes: `score` in the score box and the best kept under "score" in
    // the best box, their labels `labelY` high at z-order `z`. A new record of the run is stored
    // under "score" and sent to the iOS leaderboard; returns whether there was one.
    bool showScores(int score, float labelY, int z);

    std::shared_ptr<engine::ui::Widget> layout_;
    bool shakeWanted_ = false;
};
