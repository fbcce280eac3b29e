#pragma once

#include <memory>

#include "app/scenes/SecondaryScene.h"

class RatingPrompt;

// A stand-alone result screen: the last run's score beside the best kept under "score", the
// interstitial advert, and the rating counter with its prompt.
class GameOverScene : public SecondaryScene {
  public:
    GameOverScene();
    ~GameOverScene() override;
    std::string className() const override { return "GameOverScene"; }

    void onEnter() override;
    void setScore(int score);
    void PingFenON();
    void PingFen();
    void onPingFenOK();
    void onPingFenCancel();

    int MASK_LAYER_TAG = 0;
    // Due interstitials on Android in this launch: every second one shows.
    static inline int _NumForADS = 0;

  private:
    std::unique_ptr<RatingPrompt> prompt_;
};
