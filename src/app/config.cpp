/*
 * Picks the design area by device model; the frame height matters just for "iphone", where 960
 * gives 640x960 and any other height keeps the default 640x1136.
 */
#include "app/config.h"

namespace config {

DesignSize CONFIG_SCREEN_AUTOSCALE_CALLBACK(int /*frameWidth*/, int frameHeight,
                                            std::string_view model) {
    DesignSize size{CONFIG_SCREEN_WIDTH, CONFIG_SCREEN_HEIGHT, 1, 1};
    if (model == "ipad") {
        size.width = 768;
        size.height = 1024;
    } else if (model == "iphone" && frameHeight == 960) {
        size.width = 640;
        size.height = 960;
    } else if (model == "android") {
        size.width = 640;
        size.height = 1136;
    }
    return size;
}

}  // namespace config
