#pragma once

#include <string_view>

// Start-up settings, fixed before the display is set up.
namespace config {

inline constexpr int DEBUG = 0;                         // engine debug output off
inline constexpr bool CC_SHOW_FPS = false;              // no frame statistics
inline constexpr bool CC_ENABLE_MEMORY_REPORT = false;  // no periodic memory report
inline constexpr bool CC_USE_DEPRECATED_API = false;    // no older compatibility calls
inline constexpr bool CC_USE_CHAINING_SHORTCUTS = true;
inline constexpr std::string_view CONFIG_SCREEN_ORIENTATION = "portrait";
inline constexpr int CONFIG_SCREEN_WIDTH = 640;
inline constexpr int CONFIG_SCREEN_HEIGHT = 1136;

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
