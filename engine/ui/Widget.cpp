/*
 * Turns touches into presses, highlights and clicks. A touch accepted in began sets touching_, and
 * the later phases return at once without it; the phases go to the touch callback, to the widget
 * ancestors and to onOwnTouch. After cancelPress sets cancelled_, the touch is still passed to the
 * ancestors, so scrolling can go on, but the widget's own callbacks stay silent.
 */
#include "engine/ui/Widget.h"

namespace engine::ui {

Widget::Widget() {
    setAnchorPoint({0.5f, 0.5f});
}

void Widget::installListener() {
    TouchListener l;
    l.onBegan = [this](const Touch& t) { return began(t); };
    l.onMoved = [this](const Touch& t) { moved(t); };
    l.onEnded = [this](const Touch& t) { ended(t); };
    l.onCancelled = [this](const Touch& t) { cancelled(t); };
    l.swallow = swallow_;
    setTouchListener(std::move(l));
}

void Widget::setTouchEnabled(bool enabled) {
    touchEnabled_ = enabled;
    if (enabled) {
        if (!touchListener()) installListener();
        return;
    }
    clearTouchListener();
    // With this cleared, moved, ended and cancelled ignore whatever is left of a touch that was
    // being held.
    touching_ = false;
    setHighlighted(false);
}

void Widget::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!enabled) cancelPress();
    // cancelPress changes the look only when a highlighted press was held, so this call covers the
    // change of enabled_ itself.
    onPressStateChanged();
}

void Widget::setSwallowTouches(bool swallow) {
    swallow_ = swallow;
    if (TouchListener* l = touchListener()) l->swallow = swallow;
}

void Widget::onEnter() {
    // Removal with cleanup drops the listener; a widget added again takes touches again.
    if (touchEnabled_ && !touchListener()) installListener();
    Node::onEnter();
}

void Widget::cleanup() {
    // The fields are cleared directly, not through setHighlighted, so onPressStateChanged does not
    // run during the takedown.
    touching_ = false;
    cancelled_ = false;
    highlighted_ = false;
    Node::cleanup();
}

bool Widget::hitTest(Vec2 world) const {
    if (!containsWorldPoint(world)) return false;
    // The whole chain is walked, not just the parent: a button scrolled out of a list's viewport
    // is not hit even where the point lies in its own rectangle.
    for (const Node* p = parent(); p; p = p->parent()) {
        auto* w = dynamic_cast<const Widget*>(p);
        if (w && w->clipsChildren() && !w->containsWorldPoint(world)) return false;
    }
    return true;
}

bool Widget::acceptsTouch(Vec2 world) const {
    if (!touchEnabled_ || !enabled_ || isPaused()) return false;
    for (const Node* n = this; n; n = n->parent())
        if (!n->isVisible()) return false;
    return hitTest(world);
}

void Widget::setHighlighted(bool h) {
    if (highlighted_ == h) return;
    highlighted_ = h;
    onPressStateChanged();
}

void Widget::report(TouchEventType type) {
    // A copy: the callback may replace itself or remove this widget.
    if (auto cb = touchCallback_) cb(this, type);
}

void Widget::propagate(TouchEventType type, const Touch& t) {
    for (Node* p = parent(); p; p = p->parent())
        if (auto* w = dynamic_cast<Widget*>(p)) w->interceptTouch(this, type, t);
}

bool Widget::began(const Touch& t) {
    if (!acceptsTouch(t.location)) return false;
    // The callbacks below may drop the last outside reference to this widget; this one keeps it
    // alive until the method returns.
    auto keep = shared_from_this();
    touching_ = true;
    cancelled_ = false;
    setHighlighted(true);
    report(TouchEventType::Began);
    propagate(TouchEventType::Began, t);
    onOwnTouch(TouchEventType::Began, t);
    return true;
}

void Widget::moved(const Touch& t) {
    if (!touching_) return;
    auto keep = shared_from_this();
    if (!cancelled_) {
        // Updated before the callback, so a listener can ask isHighlighted whether the finger is
        // still inside.
        setHighlighted(hitTest(t.location));
        report(TouchEventType::Moved);
    }
    propagate(TouchEventType::Moved, t);
    onOwnTouch(TouchEventType::Moved, t);
}

bool Widget::releaseTouch() {
    const bool live = !cancelled_;
    touching_ = false;
    cancelled_ = false;
    setHighlighted(false);
    return live;
}

void Widget::ended(const Touch& t) {
    if (!touching_) return;
    auto keep = shared_from_this();
    const bool live = releaseTouch();
    // Ancestors first: a list view that was dragged cancels nothing now, but one that was not
    // must see the end before a click handler rebuilds it.
    propagate(TouchEventType::Ended, t);
    onOwnTouch(TouchEventType::Ended, t);
    if (!live) return;
    report(TouchEventType::Ended);
    // Tested after the callbacks above, so a listener that disables the widget on Ended also stops
    // the click.
    if (hitTest(t.location) && enabled_)
        if (auto cb = clickCallback_) cb(this);
}

void Widget::cancelled(const Touch& t) {
    if (!touching_) return;
    auto keep = shared_from_this();
    const bool live = releaseTouch();
    if (live) report(TouchEventType::Canceled);
    propagate(TouchEventType::Canceled, t);
    onOwnTouch(TouchEventType::Canceled, t);
}

void Widget::cancelPress() {
    if (!touching_ || cancelled_) return;
    // Unlike shared_from_this, lock gives null instead of throwing when no shared_ptr owns the
    // widget.
    auto keep = weak_from_this().lock();
    cancelled_ = true;
    setHighlighted(false);
    report(TouchEventType::Canceled);
}

void Widget::interceptTouch(Widget*, TouchEventType, const Touch&) {}

namespace {
// Tests a node before its children and finishes one child's subtree before the next. Nodes that
// are not widgets never match but are still searched below.
template <class Match>
Widget* seek(Node& node, const Match& match) {
    if (auto* w = dynamic_cast<Widget*>(&node); w && match(*w)) return w;
    for (auto& c : std::vector<Node::Ptr>(node.children()))
        if (Widget* found = seek(*c, match)) return found;
    return nullptr;
}
}  // namespace

Widget* seekByName(Node& root, std::string_view name) {
    return seek(root, [&](const Widget& w) { return w.name() == name; });
}

Widget* seekByTag(Node& root, int tag) {
    return seek(root, [&](const Widget& w) { return w.tag() == tag; });
}

}  // namespace engine::ui
