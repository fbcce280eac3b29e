#pragma once

#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/ui/Widget.h"

// The rating prompt of a result screen: the rating counter, and a mask with a background and a
// yes and a no button, built under the screen's UI root the first time it opens and then only
// shown and hidden. While it shows, the screen's own buttons take no touches.
class RatingPrompt {
  public:
    static constexpr int MASK_LAYER_TAG = 0;  // the background takes the next tag

    RatingPrompt(engine::Node& uiRoot, std::vector<engine::ui::Widget*>& buttons,
                 std::string yesSound, std::string noSound)
        : uiRoot_(uiRoot),
          buttons_(buttons),
          yesSound_(std::move(yesSound)),
          noSound_(std::move(noSound)) {}

    // Raises "retryNum"; while the player has not agreed, a count of 20 or more opens the prompt
    // and restarts the count.
    void PingFenON();
    void PingFen();
    void onPingFenOK();
    void onPingFenCancel();
    bool isShowing() const;

  private:
    void setButtonsEnabled(bool on);
    void hide();

    engine::Node& uiRoot_;
    std::vector<engine::ui::Widget*>& buttons_;
    std::string yesSound_;
    std::string noSound_;
};
