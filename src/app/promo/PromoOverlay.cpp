/*
 * Freezes the running scene and puts a promotion image over it. show waits out a scene
 * replacement, checks the file, pauses timers and nodes, and fades in a dark layer whose action
 * ends in showImage, which adds the image and buttons. fadeOut leads to close, which undoes the
 * freeze. pausedTimers_ carries the stopped timers from show to close, so a show that paused the
 * scene needs a close, or the game stays frozen.
 */
#include "app/promo/PromoOverlay.h"

#include "app/MyApp.h"
#include "app/promo/PromoImageCache.h"
#include "app/scenes/GameScene.h"
#include "engine/action/CallFunc.h"
#include "engine/action/DelayTime.h"
#include "engine/action/FadeOut.h"
#include "engine/action/FadeTo.h"
#include "engine/action/Sequence.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"

namespace {

// The UI root of a scene of the game, where it has one.
engine::Node* uiRootOf(engine::Scene& scene) {
    auto* ours = dynamic_cast<GameScene*>(&scene);
    return ours ? ours->uiRoot() : nullptr;
}

}  // namespace

PromoOverlay::PromoOverlay(Hooks hooks) : hooks_(std::move(hooks)) {}

PromoOverlay::~PromoOverlay() {
    // The waiting timer's callback holds this, so it must not outlive the overlay. The director is
    // asked for through current() because it may already be gone.
    if (waitForReplace_)
        if (engine::Director* d = engine::Director::current())
            d->scheduler().cancel(*waitForReplace_);
}

void PromoOverlay::pause(engine::Node& node) {
    node.pause();
    // Walks a copy of the child list, so the loop stays valid if the list changes meanwhile.
    for (auto& child : std::vector<std::shared_ptr<engine::Node>>(node.children())) pause(*child);
}

void PromoOverlay::resume(engine::Node& node) {
    node.resume();
    for (auto& child : std::vector<std::shared_ptr<engine::Node>>(node.children())) resume(*child);
}

void PromoOverlay::show(const std::string& path) {
    engine::Director& director = app->director();
    // A newer call replaces an older wait; the timer's own call to show also ends its timer here,
    // before a new one may be set.
    if (waitForReplace_) director.scheduler().cancel(*waitForReplace_);
    waitForReplace_.reset();
    if (director.isReplacePending()) {
        waitForReplace_ = director.scheduler().schedule([this, path](float) { show(path); }, 0);
        return;
    }
    // A file that cannot be a promotion image (a server's error page) goes before the screen
    // darkens; one that passes this look may still fail to decode, at the end of the fade-in.
    if (const std::string problem = PromoImageCache::problemWith(path); !problem.empty()) {
        PromoImageCache::drop(path, problem);
        return;
    }
    // Called after the check, so a rejected file does not clear the client's retry count.
    hooks_.onShowing();
    engine::Scene* scene = director.runningScene();
    if (!scene) {
        engine::Log::error("HTTP:createImg running scene is nil!");
        return;
    }
    engine::Log::plain("##### " + scene->name());
    pausedTimers_ = director.scheduler().pauseAllTimers();
    // The scene is paused before the layer joins it; the other way round, the layer would be
    // paused too and its fade would not run.
    pause(*scene);
    app->native().hideAds();
    layer_ = engine::LayerColor::create({0, 0, 0, 0}, app->width(), app->height());
    scene->addChild(layer_, 1000000);
    layer_->runAction(
        engine::Sequence::create({engine::FadeTo::create(0.5, 180),
                                  engine::CallFunc::create([this, path] { showImage(path); })}));
}

void PromoOverlay::showImage(const std::string& path) {
    // The overlay may have been closed before the fade-in ended.
    if (!layer_) return;
    // Checked again because the file could have changed during the half-second fade.
    const std::string problem = PromoImageCache::problemWith(path);
    auto image = problem.empty() ? engine::Sprite::create(path) : nullptr;
    if (!image || !image->texture()) {
        // Without an image there is nothing to answer; the game must not stay paused.
        PromoImageCache::drop(path, problem.empty() ? "does not decode" : problem);
        close();
        return;
    }
    const float cx = app->cx(), cy = app->cy();
    const float w = image->contentSize().width, h = image->contentSize().height;
    image->setPosition(cx, cy);
    engine::TouchListener touch;
    touch.swallow = true;
    // A raw pointer, since a shared one held in the sprite's own listener would keep the sprite
    // alive for good.
    engine::Sprite* raw = image.get();
    touch.onBegan = [raw](const engine::Touch& t) { return raw->containsWorldPoint(t.location); };
    touch.onEnded = [this](const engine::Touch&) { hooks_.onAnswer(true); };
    image->setTouchListener(std::move(touch));

    // Both buttons sit this far in from the image's lower corners: a 600x800 image centred at
    // (320, 568) puts "no" near (66.7, 214.7) and "yes" near (573.3, 214.7).
    constexpr float inset = 140.f / 3;
    auto no = engine::ui::Button::create("buttonNo.png", "buttonNo.png");
    no->setScale(0.5f);
    no->setPosition(cx - w / 2 + inset, cy - h / 2 + inset);
    no->addClickEventListener([this](engine::ui::Widget*) { hooks_.onAnswer(false); });
    auto yes = engine::ui::Button::create("buttonYes.png", "buttonYes.png");
    yes->setScale(0.5f);
    yes->setPosition(cx + w / 2 - inset, cy - h / 2 + inset);
    yes->addClickEventListener([this](engine::ui::Widget*) { hooks_.onAnswer(true); });

    layer_->addChild(image);
    layer_->addChild(no);
    layer_->addChild(yes);
}

void PromoOverlay::fadeOut() {
    for (auto& child : layer_->children()) child->runAction(engine::FadeOut::create(0.5));
    layer_->runAction(engine::FadeOut::create(0.5));
    // Waits as long as the fades beside it, so the layer is removed once they have run.
    layer_->runAction(engine::Sequence::create(
        {engine::DelayTime::create(0.5), engine::CallFunc::create([this] { close(); })}));
}

void PromoOverlay::close() {
    if (layer_) {
        layer_->removeFromParent();
        // An empty layer_ marks the overlay as down, and the client then ignores later answers.
        layer_.reset();
    }
    engine::Director& director = app->director();
    engine::Scene* scene = director.runningScene();
    if (!scene) {
        engine::Log::error("HTTP:gotoLink running scene is nil!");
        return;
    }
    resume(*scene);
    // Resumes just the timers that show stopped; clearing the list keeps a second close from
    // resuming them again.
    director.scheduler().resumeTimers(pausedTimers_);
    pausedTimers_.clear();
    engine::Node* root = uiRootOf(*scene);
    // A UI root of this name keeps the adverts hidden; a scene without a root gets them back.
    if (root && root->name() == "HideAds") return;
    app->native().showAds();
}
