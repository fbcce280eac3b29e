#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/scene/Node.h"

namespace engine::ui {

enum class TouchEventType { Began, Moved, Ended, Canceled };

// The base of every widget: a node that can take touches through the engine's touch dispatcher.
// A widget takes a touch on began only when it is touch-enabled, enabled, visible with all its
// ancestors, not paused, and the point hits it; the later phases go to the widget that took it.
// Every touch a widget takes is also shown to its widget ancestors (interceptTouch), so that a
// list view can scroll under a button and cancel the button's press.
class Widget : public Node {
  public:
    using TouchCallback = std::function<void(Widget* sender, TouchEventType)>;
    using ClickCallback = std::function<void(Widget* sender)>;

    Widget();
    static std::shared_ptr<Widget> create() { return std::make_shared<Widget>(); }
    std::string className() const override { return "Widget"; }

    // One listener each; a new one replaces the old.
    void addTouchEventListener(TouchCallback callback) { touchCallback_ = std::move(callback); }
    // A press and a release both inside the widget.
    void addClickEventListener(ClickCallback callback) { clickCallback_ = std::move(callback); }

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return swallow_; }

    // Inside the content rectangle and inside every clipping ancestor (a list view's viewport).
    virtual bool hitTest(Vec2 world) const;
    // Whether the widget limits its children's drawing and touches to its content rectangle.
    virtual bool clipsChildren() const { return false; }

    // True while the widget holds a touch that was not cancelled.
    bool isHighlighted() const { return highlighted_; }
    bool isTouching() const { return touching_ && !cancelled_; }
    // Ends the press of the touch being held: the listener hears Canceled and no click follows.
    void cancelPress();

    void onEnter() override;
    void cleanup() override;

  protected:
    // Called on every widget ancestor with each phase of a touch that `sender` holds.
    virtual void interceptTouch(Widget* sender, TouchEventType type, const Touch& touch);
    // Each phase of a touch this widget took, after its listener heard it.
    virtual void onOwnTouch(TouchEventType type, const Touch& touch) {
        (void)type;
        (void)touch;
    }
    // The pressed look changed (press, drag out and back in, release, cancel).
    virtual void onPressStateChanged() {}

  private:
    void installListener();
    bool acceptsTouch(Vec2 world) const;
    bool began(const Touch& t);
    void moved(const Touch& t);
    void ended(const Touch& t);
    void cancelled(const Touch& t);
    // Ends the held touch; whether it was still live (not cancelled by a drag).
    bool releaseTouch();
    void propagate(TouchEventType type, const Touch& t);
    void setHighlighted(bool h);
    void report(TouchEventType type);

    TouchCallback touchCallback_;
    ClickCallback clickCallback_;
    bool touchEnabled_ = false;
    bool enabled_ = true;
    bool swallow_ = true;
    bool touching_ = false;
    bool cancelled_ = false;
    bool highlighted_ = false;
};

// Depth-first from `root` (itself included): the first widget with that name or tag.
Widget* seekByName(Node& root, std::string_view name);
Widget* seekByTag(Node& root, int tag);

}  // namespace engine::ui
