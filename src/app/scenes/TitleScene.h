#pragma once

#include "app/scenes/SecondaryScene.h"

// A stand-alone title screen with rate, play, sound, leaderboard, more games and share, a score
// box, and the best score kept under "score".
class TitleScene : public SecondaryScene {
  public:
    TitleScene();
    std::string className() const override { return "TitleScene"; }
    void setScore(int score);
};
