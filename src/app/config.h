#pragma once

#include <string_view>

// Start-up settings, fixed before the display is set up.
namespace config {

// The design size, unless the model and the frame height call for another.
inline constexpr int CONFIG_SCREEN_WIDTH = 640;
inline constexpr int CONFIG_SCREEN_HEIGHT = 1136;

// The per-user folder of the preferences when --data-dir names none.
inline constexpr const char* CONFIG_DATA_FOLDER = "isorun";

struct DesignSize {
    int width;
    int height;
    float scaleX;
    float scaleY;
};

// The design-size callback: the design area by device model and frame height in pixels.
DesignSize CONFIG_SCREEN_AUTOSCALE_CALLBACK(int frameWidth, int frameHeight,
                                            std::string_view model);

}  // namespace config
