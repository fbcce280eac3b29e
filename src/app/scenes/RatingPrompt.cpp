/*
 * Counts retries in the preferences and, when due, covers the screen with a yes or no question.
 * PingFen builds the mask and background once and finds them again by tag; the two click handlers
 * hide them, store the answer and give the screen its buttons back. The button listeners capture
 * this, so the object has to outlive the nodes it built.
 */
#include "app/scenes/RatingPrompt.h"

#include "app/MyApp.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"

namespace ui = engine::ui;

void RatingPrompt::PingFenON() {
    engine::Preferences& prefs = app->context().prefs;
    const int count = prefs.getInteger("retryNum", 0) + 1;
    // Stored before the check below, so the count goes on rising even after a yes.
    prefs.setInteger("retryNum", count);
    if (prefs.getBool("isPingFen", false)) return;
    // A stored 19 becomes 20 here, opens the prompt and starts again from 0.
    if (count >= 20) {
        prefs.setInteger("retryNum", 0);
        PingFen();
    }
}

void RatingPrompt::setButtonsEnabled(bool on) {
    for (ui::Widget* b : buttons_) b->setTouchEnabled(on);
}

void RatingPrompt::PingFen() {
    // Both answers must switch the buttons on again; hide() alone leaves them disabled.
    setButtonsEnabled(false);
    if (!uiRoot_.getChildByTag(MASK_LAYER_TAG)) {
        const float W = app->width(), H = app->height();
        auto mask = engine::LayerColor::create({0, 0, 0, 200}, W, H);
        mask->setPosition(0, 0);
        uiRoot_.addChild(mask, 20000, MASK_LAYER_TAG);

        const bool chinese = app->context().device.language == "zh";
        auto background = engine::Sprite::create(chinese ? "pinfenBgCN.png" : "pinfenBg.png");
        auto yes = ui::Button::create(chinese ? "button_yesCN.png" : "button_yes.png",
                                      chinese ? "button_yesCN_P.png" : "button_yes_P.png");
        auto no = ui::Button::create(chinese ? "button_noCN.png" : "button_no.png",
                                     chinese ? "button_noCN_P.png" : "button_no_P.png");
        yes->setName("PingFenYes");
        no->setName("PingFenNo");
        yes->addClickEventListener([this](ui::Widget*) { onPingFenOK(); });
        no->addClickEventListener([this](ui::Widget*) { onPingFenCancel(); });
        background->setPosition(W / 2, H / 2 + 100);
        uiRoot_.addChild(background, 20001, MASK_LAYER_TAG + 1);
        const engine::Size bg = background->contentSize();
        // Coordinates inside the background: for one of 600 by 400, yes sits at (430, 68) and no
        // at (170, 68).
        yes->setPosition(bg.width / 2 + 130, 0.17f * bg.height);
        no->setPosition(bg.width / 2 - 130, 0.17f * bg.height);
        background->addChild(yes);
        background->addChild(no);
    }
    if (engine::Node* mask = uiRoot_.getChildByTag(MASK_LAYER_TAG)) mask->setVisible(true);
    if (engine::Node* background = uiRoot_.getChildByTag(MASK_LAYER_TAG + 1))
        background->setVisible(true);
}

bool RatingPrompt::isShowing() const {
    engine::Node* mask = uiRoot_.getChildByTag(MASK_LAYER_TAG);
    return mask && mask->isVisible();
}

void RatingPrompt::hide() {
    if (engine::Node* mask = uiRoot_.getChildByTag(MASK_LAYER_TAG)) mask->setVisible(false);
    if (engine::Node* background = uiRoot_.getChildByTag(MASK_LAYER_TAG + 1))
        background->setVisible(false);
}

void RatingPrompt::onPingFenOK() {
    hide();
    app->playEffect(yesSound_);
    // The yes is stored before the rating page is asked for, and also on platforms where neither
    // branch below applies.
    app->context().prefs.setBool("isPingFen", true);
    if (app->native().isAndroid())
        app->native().rate();
    else if (app->native().isIOS())
        app->openUrl(app->context().settings.ratingUrl);
    setButtonsEnabled(true);
}

void RatingPrompt::onPingFenCancel() {
    hide();
    app->playEffect(noSound_);
    // With false kept, another 20 counts bring the question back.
    app->context().prefs.setBool("isPingFen", false);
    setButtonsEnabled(true);
}
