/*
 * Chooses layout files by screen height, loads them, and builds pieces that several screens use:
 * the diamond counter, the icon shake and the touch forwarding. The functions are independent and
 * keep nothing between calls, so the caller holds on to what it gets back. A failed load is logged
 * and passed on as null, which the caller has to test for.
 */
#include "app/scenes/ScreenLayout.h"

#include "engine/action/DelayTime.h"
#include "engine/action/MoveBy.h"
#include "engine/action/Sequence.h"
#include "engine/base/Log.h"
#include "engine/scene/Label.h"
#include "engine/ui/LayoutReader.h"

std::string ScreenLayout::variant(float designHeight) {
    // The cast drops any fraction, so 960.5 still counts as 960. A height matching neither pair,
    // 1136 for instance, falls through to "iph5".
    int h = static_cast<int>(designHeight);
    if (h == 960 || h == 1920) return "iph4";
    if (h == 1024 || h == 2048) return "ipad";
    return "iph5";
}

std::string ScreenLayout::file(const std::string& prefix, float designHeight) {
    return prefix + "_" + variant(designHeight) + ".json";
}

std::string ScreenLayout::secondaryFile(int screenPixelHeight) {
    if (screenPixelHeight == 960 || screenPixelHeight == 1920) return "mainLy2.json";
    if (screenPixelHeight == 1024 || screenPixelHeight == 2048) return "mainLy3.json";
    return "mainLy1.json";
}

std::shared_ptr<engine::ui::Widget> ScreenLayout::load(const std::string& file,
                                                       const std::string& screen) {
    auto root = engine::ui::LayoutReader::load(file);
    if (!root) engine::Log::error(screen + ": layout " + file + " could not be loaded");
    return root;
}

float ScreenLayout::countScale(int count) {
    if (count < 100) return 0.4f;
    if (count < 1000) return 0.35f;
    return 0.3f;
}

std::shared_ptr<engine::Label> ScreenLayout::addDiamondCounter(engine::Node& parent, float w,
                                                               float h, int count) {
    auto times = engine::Label::createWithBMFont("Qvziti.fnt", "x");
    times->setScale(0.3f);
    times->setColor({0, 0, 0});
    times->setAnchorPoint({0, 0.5f});
    // Both labels are placed from the right edge but anchored on their left: at w = 640 the "x"
    // starts at 520 and the count at 540, and longer counts grow towards the right edge.
    times->setPosition(w - 120, h - 31);
    parent.addChild(times, 1);

    auto label = engine::Label::createWithBMFont("Qvziti.fnt", std::to_string(count));
    // The scale is chosen once, from the count at build time. Code that later changes the text of
    // the returned label has to set the scale again if it should follow the value.
    label->setScale(countScale(count));
    label->setColor({0, 0, 0});
    label->setAnchorPoint({0, 0.5f});
    label->setPosition(w - 100, h - 32);
    parent.addChild(label, 1);
    return label;
}

void ScreenLayout::shakeIcons(const std::vector<engine::Node*>& icons) {
    // The offsets add up to zero on both axes (y: -2 + 2), so repeated shakes do not make an icon
    // drift.
    static const engine::Vec2 moves[8] = {{5, -2}, {-5, 0}, {5, 0}, {-5, 0},
                                          {5, 0},  {-5, 0}, {5, 0}, {-5, 2}};
    for (std::size_t n = 0; n < icons.size() && n < 3; ++n) {
        std::vector<std::shared_ptr<engine::ActionInterval>> steps;
        // Waits of 0, 0.5 and 1.0 s; with 0.24 s of moves the third icon is done after 1.24 s.
        steps.push_back(engine::DelayTime::create(0.5 * static_cast<double>(n)));
        for (auto m : moves) steps.push_back(engine::MoveBy::create(0.03, m));
        icons[n]->runAction(engine::Sequence::create(std::move(steps)));
    }
}

engine::TouchListener ScreenLayout::forwardTouches(
    std::function<bool(const std::string&, float, float)> onTouch) {
    // Each handler holds its own copy of onTouch, so the listener can outlive this call, but
    // whatever the callback itself points to must live as long as the listener. The answers to
    // "moved" and "ended" are dropped.
    engine::TouchListener touch;
    touch.swallow = true;
    touch.onBegan = [onTouch](const engine::Touch& t) {
        return onTouch("began", t.location.x, t.location.y);
    };
    touch.onMoved = [onTouch](const engine::Touch& t) {
        onTouch("moved", t.location.x, t.location.y);
    };
    touch.onEnded = [onTouch](const engine::Touch& t) {
        onTouch("ended", t.location.x, t.location.y);
    };
    return touch;
}
