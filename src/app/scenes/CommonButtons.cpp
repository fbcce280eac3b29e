/*
 * Carries out the rating and sound buttons, keeping their outcome in the preferences.
 */
#include "app/scenes/CommonButtons.h"

#include "app/MyApp.h"
#include "engine/platform/Audio.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/Button.h"

void CommonButtons::rate() {
    AppContext& ctx = app->context();
    ctx.prefs.setBool("isPingFen", true);
    if (app->native().isAndroid())
        app->native().rate();
    else
        app->openUrl(ctx.settings.ratingUrl);
}

void CommonButtons::flipSound(engine::ui::Widget* button, const std::string& onImage,
                              const std::string& offImage) {
    AppContext& ctx = app->context();
    // A null widget or one that is not a Button gives null; the switch still flips, only the
    // picture stays.
    auto* b = dynamic_cast<engine::ui::Button*>(button);
    if (app->_isPlayingMusic) {
        ctx.audio.pauseMusic();
        if (b) b->loadTextureNormal(offImage);
        app->_isPlayingMusic = false;
    } else {
        // Turning on changes just the picture and the flag; this function makes no call to start
        // music.
        if (b) b->loadTextureNormal(onImage);
        app->_isPlayingMusic = true;
    }
    ctx.prefs.setBool("ISPLAYINGMUSIC", app->_isPlayingMusic);
}
