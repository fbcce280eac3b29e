#pragma once

#include <string>

#include "engine/ui/Widget.h"

// Button actions that several screens share.
class CommonButtons {
  public:
    // Stores that the player agreed to rate, then asks the Android host to rate or opens the
    // rating link elsewhere.
    static void rate();
    // Flips the sound switch: off pauses the music and shows `offImage`, on shows `onImage`;
    // the new state is stored under "ISPLAYINGMUSIC".
    static void flipSound(engine::ui::Widget* button, const std::string& onImage,
                          const std::string& offImage);
};
