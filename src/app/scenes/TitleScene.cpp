/*
 * Fills the stand-alone title scene on top of what SecondaryScene offers: a background, a contact
 * strip, the sound button's picture and the score boxes. All of it is done in the constructor,
 * after the layout is loaded; the shake requested last begins when the scene is entered.
 */
#include "app/scenes/TitleScene.h"

#include "app/MyApp.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/ui/Button.h"

namespace ui = engine::ui;

TitleScene::TitleScene() {
    loadLayout();
    const float W = app->width(), H = app->height(), cx = app->cx();
    auto background = engine::LayerColor::create({247, 243, 231, 255}, W, H);
    _uiNode->addChild(background, -1);
    auto strip = engine::LayerColor::create({168, 160, 156, 0}, 5 * W / 7, 100);
    // Lies wholly below the scene's bottom edge, as it is 100 high. The label inside is centred on
    // the strip's own width.
    strip->setPosition(cx - 220, -100);
    _uiNode->addChild(strip, 20000);
    auto contact = engine::Label::createWithSystemFont(
        "Contact Us: " + app->context().settings.contactAddress, "Arial", 28);
    contact->setPosition(5 * W / 7 / 2, 50);
    strip->addChild(contact);

    if (!app->_isPlayingMusic)
        if (auto* b = dynamic_cast<ui::Button*>(widget("Bt_KdShengYin_ON01")))
            b->loadTextureNormal("Bt_KdShengYin_OFF01.png");
    setScore(0);
    startShake();
}

void TitleScene::setScore(int) {
    // The score box shows 0 whatever the argument, and "NEW" is added just when showScores reports
    // a record.
    if (!showScores(0, -6, 0)) return;
    if (engine::Node* scoreBox = widget("Sp_KdBeiJing02")) {
        auto label = engine::Label::createWithBMFont("ziti.fnt", "NEW");
        label->setAnchorPoint({0, 0});
        label->setPosition(330, -7);
        scoreBox->addChild(label);
    }
}
