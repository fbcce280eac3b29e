#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/TimerHandle.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

// A clipped vertical list. Its content size is the viewport; items stack from the viewport's
// top downward in order, each centred across it (an item of zero width takes the viewport's
// width). Dragging scrolls it; released beyond either end it springs back (the first item's top
// edge at the viewport top, or the top when everything fits) over a short time on a node timer,
// so the spring pauses with the list. Touches on an item's own widgets reach them first; a drag
// of more than kDragThreshold cancels such a widget's press, so scrolling does not click.
// Anchored at its bottom-left corner; touch-enabled from the start.
//
// Events by name: "clicked" (a touch ended without a drag), "moved" (a drag step), "ended"
// (the end of a drag), "bounceTop" / "bounceBottom" (a spring back starts).
class ListView : public Widget {
  public:
    using EventCallback = std::function<void(const std::string& name)>;
    static constexpr float kDragThreshold = 10;
    static constexpr double kSpringSeconds = 0.25;

    ListView();
    static std::shared_ptr<ListView> create();
    std::string className() const override { return "ListView"; }

    void pushBackCustomItem(const std::shared_ptr<Widget>& item);
    void insertCustomItem(const std::shared_ptr<Widget>& item, std::size_t index);
    void removeItem(std::size_t index);
    void removeAllItems();
    const std::vector<std::shared_ptr<Widget>>& items() const { return items_; }
    Widget* getItem(std::size_t index) const;
    void setItemsMargin(float margin);
    float itemsMargin() const { return margin_; }
    // Places the items again; call it after changing an item's size.
    void doLayout();

    // How far the items have been scrolled up from the top position (0 at the top).
    float scrollOffset() const { return offset_; }
    float maxScrollOffset() const;
    void jumpToTop() { jumpTo(0); }
    void jumpToBottom() { jumpTo(maxScrollOffset()); }
    bool isSpringing() const { return springing_; }
    // The node that holds the items and moves when the list scrolls.
    Node& innerContainer() const { return *inner_; }

    void addEventListener(EventCallback callback) { eventCallback_ = std::move(callback); }

    void setContentSize(Size s) override;
    bool clipsChildren() const override { return true; }
    void cleanup() override;

  protected:
    void interceptTouch(Widget* sender, TouchEventType type, const Touch& touch) override;
    void onOwnTouch(TouchEventType type, const Touch& touch) override;

  private:
    void drag(TouchEventType type, const Touch& touch);
    void startTracking(const Touch& touch, Widget* sender);
    void setOffset(float offset);
    void jumpTo(float offset);
    void stopSpring();
    void springBackIfNeeded();
    void emit(const char* name);

    std::shared_ptr<Node> inner_;
    std::shared_ptr<Node> clipBegin_;
    std::shared_ptr<Node> clipEnd_;
    std::vector<std::shared_ptr<Widget>> items_;
    float margin_ = 0;
    float contentHeight_ = 0;
    float offset_ = 0;

    // The touch being followed: seen through an item's widget, or taken by the list itself.
    bool tracking_ = false;
    bool ownTouch_ = false;
    bool dragged_ = false;
    Vec2 start_;
    float lastY_ = 0;
    float dragOffset_ = 0;
    std::weak_ptr<Node> sender_;

    bool springing_ = false;
    TimerHandle spring_;
    float springFrom_ = 0;
    float springTo_ = 0;
    double springTime_ = 0;

    EventCallback eventCallback_;
};

}  // namespace engine::ui
