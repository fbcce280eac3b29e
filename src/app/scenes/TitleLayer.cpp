/*
 * Lays the title's buttons, its shop and its diamond counter over the play scene, and takes the
 * touches that would otherwise reach it. The constructor builds the whole overlay, then adapts the
 * sound button to the stored setting and the title images to the device language. onOK handles the
 * buttons: a mode button records the mode and removes the overlay, while the shop button slides
 * the whole layer so that the shop comes into view. The shop calls rushCoin after a purchase to
 * keep both counters equal.
 */
#include "app/scenes/TitleLayer.h"

#include "app/MyApp.h"
#include "app/scenes/CommonButtons.h"
#include "app/scenes/LayoutButtons.h"
#include "app/scenes/ScreenLayout.h"
#include "app/scenes/ShopLayer.h"
#include "engine/action/MoveBy.h"
#include "engine/action/RepeatForever.h"
#include "engine/action/ScaleTo.h"
#include "engine/action/Sequence.h"
#include "engine/base/Log.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutReader.h"

namespace ui = engine::ui;

namespace {
enum Tag { RATE = 1, MODE1 = 2, SOUND = 3, MORE = 4, MODE2 = 5, SHOP = 6 };
}  // namespace

TitleLayer::TitleLayer() {
    const float W = app->width(), H = app->height();
    engine::Preferences& prefs = app->context().prefs;

    // Twice the screen in both directions from (-W, -H), so the backdrop covers the title and the
    // shop, and the play scene stays hidden during the slide between them.
    colorLayer = engine::LayerColor::create({232, 232, 232, 255}, 2 * W, 2 * H);
    colorLayer->setPosition(-W, -H);
    addChild(colorLayer, 0);
    shopLayer = std::make_shared<ShopLayer>();
    // One screen to the left and down: moving this layer by (W, H) puts the shop exactly on the
    // screen.
    shopLayer->setPosition(-W, -H);
    addChild(shopLayer, 1);
    _uiNode = engine::Node::create();
    addChild(_uiNode, 0);

    const std::string file = ScreenLayout::file("mainLy", H);
    layoutRoot = ScreenLayout::load(file, "title overlay");
    // Without a layout the backdrop and shop remain, but there are no buttons, no touch cover and
    // no counter; coinLab stays null, which rushCoin checks.
    if (!layoutRoot) return;
    _uiNode->addChild(layoutRoot);

    const auto buttons = LayoutButtons::wire(
        *layoutRoot,
        {{"Bt_QvPingFen01", RATE},
         {"Bt_QvMoShi01_en", MODE1},
         {"Bt_ShengYin01", SOUND},
         {"Bt_QvGengDuo01", MORE},
         {"Bt_QvMoShi02_en", MODE2},
         {"Bt_QvShangDian01", SHOP}},
        [this](ui::Widget* sender, ui::TouchEventType type) { onOK(sender, type); },
        "title overlay", file);
    // A mode button's touch-down goes on to the play scene, which counts it as the first of its
    // two start touches; the next tap then starts the run.
    for (ui::Widget* button : buttons)
        if (button->tag() == MODE1 || button->tag() == MODE2) button->setSwallowTouches(false);
    // Every other touch on the overlay stays on it: it covers the play scene.
    engine::TouchListener cover;
    cover.swallow = true;
    cover.onBegan = [](const engine::Touch&) { return true; };
    setTouchListener(std::move(cover));
    // An endless pulse of the shop button, one second to 0.9 and one second to 1.1 of its size.
    if (ui::Widget* shop = ui::seekByName(*layoutRoot, "Bt_QvShangDian01"))
        shop->runAction(engine::RepeatForever::create(engine::Sequence::create(
            {engine::ScaleTo::create(1.0, 0.9f), engine::ScaleTo::create(1.0, 1.1f)})));

    soundButton_ = ui::seekByName(*layoutRoot, "Bt_ShengYin01");
    // Music counts as on until a setting has been stored. The value is kept in app, where other
    // scenes read it without going back to the preferences.
    app->_isPlayingMusic = prefs.getBool("ISPLAYINGMUSIC", true);
    if (!app->_isPlayingMusic)
        if (auto* b = dynamic_cast<ui::Button*>(soundButton_))
            b->loadTextureNormal("Bt_ShengYin02.png");

    // The layout carries the "_en" widgets for every language; for Chinese only the pictures
    // change, so the lookups by "_en" name still work.
    if (app->context().device.language == "zh") {
        if (ui::Widget* title = ui::seekByName(*layoutRoot, "Sp_QvBiaoTi01_en")) {
            title->setVisible(false);
            auto chinese = engine::Sprite::create("Sp_QvBiaoTi01_cn.png");
            // The sprite is a child of this layer, not of the layout, so the copied position fits
            // only while the title's parent shares this layer's origin.
            chinese->setPosition(title->position());
            addChild(chinese, 9);
        }
        if (auto* b = dynamic_cast<ui::Button*>(ui::seekByName(*layoutRoot, "Bt_QvMoShi01_en")))
            b->loadTextureNormal("Bt_QvMoShi01_cn.png");
        if (auto* b = dynamic_cast<ui::Button*>(ui::seekByName(*layoutRoot, "Bt_QvMoShi02_en")))
            b->loadTextureNormal("Bt_QvMoShi02_cn.png");
    }

    coinLab = ScreenLayout::addDiamondCounter(*this, W, H, prefs.getInteger("coinCount", 0));
}

void TitleLayer::rushCoin() {
    // Reads the preferences rather than taking a number, so the caller has to store the new count
    // first.
    if (coinLab)
        coinLab->setString(std::to_string(app->context().prefs.getInteger("coinCount", 0)));
}

void TitleLayer::onOK(ui::Widget* sender, ui::TouchEventType type) {
    if (type != ui::TouchEventType::Began || !sender) return;
    app->playEffect("anniu01.mp3");
    switch (sender->tag()) {
        case RATE: CommonButtons::rate(); break;
        case MODE1:
        case MODE2:
            // The mode and the sender's tag are dealt with before the removal, since the layer and
            // its buttons may be destroyed by it. For the same reason the case returns without
            // touching a member again.
            app->_gameMode = sender->tag() == MODE1 ? 1 : 2;
            removeFromParent();  // with its shop and their animations; this object may go now
            return;
        case SOUND:
            CommonButtons::flipSound(sender, "Bt_ShengYin01.png", "Bt_ShengYin02.png");
            break;
        case MORE:
            if (app->native().isAndroid()) app->native().gotoMore();
            break;
        // From (0, 0) to (W, H), which brings the shop to the screen's origin. The shop's back
        // button applies the opposite move.
        case SHOP: runAction(engine::MoveBy::create(0.3, {app->width(), app->height()})); break;
        default: break;
    }
}

void TitleLayer::shareButtonPressed(int steps) {
    app->native().shareScore(steps);
}

void TitleLayer::iconShake() {
    ScreenLayout::shakeIcons(arr_shake);
}
