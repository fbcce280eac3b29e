/*
 * Stacks items from the top down inside inner_ and scrolls them by moving that node up by offset_,
 * where 0 shows the top and maxScrollOffset the end. Touches arrive from other widgets through
 * interceptTouch and from the list's own handling through onOwnTouch; both lead to startTracking
 * and drag. Past either end the content follows at reduced speed, and on release a timer brings it
 * back. Layout clamps the offset only while neither a touch nor that timer is in control.
 */
#include "engine/ui/ListView.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/Director.h"
#include "engine/render/Renderer.h"

namespace engine::ui {

namespace {

// Drawn first and last among the list's children, they bracket the items with a clip of the
// list's content rectangle (their frame is the list's: position and anchor 0, scale 1).
class ClipEdge : public Node {
  public:
    explicit ClipEdge(bool begin) : begin_(begin) {}
    std::string className() const override { return begin_ ? "ClipBegin" : "ClipEnd"; }
    void draw(Renderer& renderer, const Transform& world) const override {
        if (begin_)
            renderer.pushClip(world, Rect(0, 0, contentSize().width, contentSize().height));
        else
            renderer.popClip();
    }

  private:
    bool begin_;
};

// Must not be zero: startTracking divides by it.
constexpr float kOverscrollResistance = 0.5f;

}  // namespace

ListView::ListView()
    : inner_(Node::create()),
      clipBegin_(std::make_shared<ClipEdge>(true)),
      clipEnd_(std::make_shared<ClipEdge>(false)) {
    setAnchorPoint({0, 0});
    addChild(clipBegin_, INT_MIN);
    addChild(inner_, 0);
    addChild(clipEnd_, INT_MAX);
    setTouchEnabled(true);
}

std::shared_ptr<ListView> ListView::create() {
    return std::make_shared<ListView>();
}

void ListView::setContentSize(Size s) {
    Widget::setContentSize(s);
    // The clip edges draw with their own content size, so they must follow the list's.
    clipBegin_->setContentSize(s);
    clipEnd_->setContentSize(s);
    doLayout();
}

// Left true, springing_ or tracking_ would keep doLayout from clamping the offset.
void ListView::cleanup() {
    // The timers go with the cleanup; so does the touch being followed.
    springing_ = false;
    tracking_ = false;
    ownTouch_ = false;
    Widget::cleanup();
}

void ListView::pushBackCustomItem(const std::shared_ptr<Widget>& item) {
    insertCustomItem(item, items_.size());
}

void ListView::insertCustomItem(const std::shared_ptr<Widget>& item, std::size_t index) {
    if (!item) return;
    index = std::min(index, items_.size());
    inner_->addChild(item);
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), item);
    doLayout();
}

void ListView::removeItem(std::size_t index) {
    if (index >= items_.size()) return;
    // The copy keeps the item alive after the erase, so removeChild gets a valid pointer.
    auto item = items_[index];
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    inner_->removeChild(item.get());
    doLayout();
}

void ListView::removeAllItems() {
    // The list is emptied before the children go, so code run by their removal already finds no
    // items.
    auto old = std::move(items_);
    items_.clear();
    for (auto& item : old) inner_->removeChild(item.get());
    doLayout();
}

Widget* ListView::getItem(std::size_t index) const {
    return index < items_.size() ? items_[index].get() : nullptr;
}

void ListView::setItemsMargin(float margin) {
    margin_ = margin;
    doLayout();
}

// Example: a view 200 high, items of 150 and 100 and a margin of 10 move top from 200 to 50, 40
// and -60. contentHeight_ is then 260 and the largest offset 60.
void ListView::doLayout() {
    const Size view = contentSize();
    float top = view.height;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        Widget& item = *items_[i];
        // A zero width means fill the list. The width then counts as set, so a list made wider
        // later does not stretch the item again.
        if (item.contentSize().width == 0 && view.width > 0)
            item.setContentSize({view.width, item.contentSize().height});
        const float w = item.contentSize().width * std::abs(item.scaleX());
        const float h = item.contentSize().height * std::abs(item.scaleY());
        const Vec2 a = item.anchorPoint();
        // The anchor shifts the position inside the item's box: an item 50 high with anchor y 0.5
        // under top 200 sits at y 175.
        item.setPosition((view.width - w) / 2 + a.x * w, top - (1 - a.y) * h);
        top -= h;
        if (i + 1 < items_.size()) top -= margin_;
    }
    contentHeight_ = view.height - top;
    if (!tracking_ && !springing_) setOffset(std::clamp(offset_, 0.f, maxScrollOffset()));
}

float ListView::maxScrollOffset() const {
    return std::max(0.f, contentHeight_ - contentSize().height);
}

void ListView::setOffset(float offset) {
    offset_ = offset;
    inner_->setPosition(0, offset);
}

void ListView::jumpTo(float offset) {
    stopSpring();
    setOffset(std::clamp(offset, 0.f, maxScrollOffset()));
}

void ListView::emit(const char* name) {
    if (auto cb = eventCallback_) cb(name);
}

void ListView::interceptTouch(Widget* sender, TouchEventType type, const Touch& touch) {
    Widget::interceptTouch(sender, type, touch);
    if (!isTouchEnabled() || !isEnabled() || isPaused()) return;
    if (type == TouchEventType::Began) {
        startTracking(touch, sender);
        ownTouch_ = false;
        return;
    }
    // When the list holds the touch as well it hears every phase itself.
    if (!tracking_ || ownTouch_) return;
    drag(type, touch);
}

void ListView::onOwnTouch(TouchEventType type, const Touch& touch) {
    if (type == TouchEventType::Began) {
        // The item's widget, asked first, has already shown this touch to the list.
        const bool seen = tracking_ && !ownTouch_ && start_ == touch.startLocation;
        // Starting again would clear sender_, and a drag could no longer cancel the item's press.
        if (!seen) startTracking(touch, nullptr);
        ownTouch_ = true;
        return;
    }
    if (!tracking_) return;
    drag(type, touch);
}

void ListView::startTracking(const Touch& touch, Widget* sender) {
    stopSpring();
    tracking_ = true;
    dragged_ = false;
    start_ = touch.startLocation;
    lastY_ = touch.location.y;
    // Undoes the slowdown applied in drag, so catching the content past an end causes no jump:
    // offset -20 gives a finger offset of -40, which drag maps back to -20.
    const float inside = std::clamp(offset_, 0.f, maxScrollOffset());
    dragOffset_ = inside + (offset_ - inside) / kOverscrollResistance;
    // Held weakly, as the item may be removed during the drag.
    sender_ = sender ? sender->weak_from_this() : std::weak_ptr<Node>();
}

void ListView::drag(TouchEventType type, const Touch& touch) {
    if (type == TouchEventType::Moved) {
        float dy = touch.location.y - lastY_;
        lastY_ = touch.location.y;
        // Crossing the threshold cancels the item's press once and makes the release an "ended"
        // instead of a "clicked"; the content follows the finger even before that.
        if (!dragged_ &&
            std::hypot(touch.location.x - start_.x, touch.location.y - start_.y) > kDragThreshold) {
            dragged_ = true;
            if (auto s = sender_.lock())
                if (auto* w = dynamic_cast<Widget*>(s.get())) w->cancelPress();
        }
        if (dy != 0) {
            // The finger's offset; beyond either end the list follows it at reduced speed.
            dragOffset_ += dy;
            const float inside = std::clamp(dragOffset_, 0.f, maxScrollOffset());
            // With a maximum of 300, a finger offset of 340 shows as 300 + 40 * 0.5 = 320.
            setOffset(inside + (dragOffset_ - inside) * kOverscrollResistance);
        }
        emit("moved");
        return;
    }
    // Ended or Canceled.
    tracking_ = false;
    ownTouch_ = false;
    sender_.reset();
    // Saved because the touch state is reset before the release events go out, so that handlers
    // find the touch finished.
    const bool wasDrag = dragged_;
    dragged_ = false;
    springBackIfNeeded();
    if (type == TouchEventType::Ended) emit(wasDrag ? "ended" : "clicked");
}

void ListView::stopSpring() {
    if (!springing_) return;
    springing_ = false;
    unschedule(spring_);
}

void ListView::springBackIfNeeded() {
    const float target = std::clamp(offset_, 0.f, maxScrollOffset());
    if (target == offset_) return;
    const bool top = offset_ < target;
    // Without a Director or a shared_ptr owner the list jumps to the target at once instead of
    // using a timer.
    if (!Director::current() || !weak_from_this().lock()) {
        setOffset(target);
    } else {
        stopSpring();
        springing_ = true;
        springFrom_ = offset_;
        springTo_ = target;
        springTime_ = 0;
        spring_ = schedule([this](float dt) {
            springTime_ += dt;
            const double t = std::min(1.0, springTime_ / kSpringSeconds);
            // Fast at first, slow at the end: at t = 0.5 eased is 0.875, so a spring from -20 to 0
            // has reached -2.5.
            const double eased = 1 - std::pow(1 - t, 3);
            setOffset(springFrom_ + static_cast<float>((springTo_ - springFrom_) * eased));
            if (t >= 1) stopSpring();
        });
    }
    // Sent when a timed return starts, not when it ends, and so ahead of "ended" or "clicked".
    emit(top ? "bounceTop" : "bounceBottom");
}

}  // namespace engine::ui
