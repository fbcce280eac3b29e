#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Size.h"
#include "engine/base/Transform.h"
#include "engine/base/Vec2.h"
#include "engine/render/Drawable.h"
#include "engine/scene/TimerHandle.h"
#include "engine/scene/Touch.h"

namespace engine {

class Action;
class Renderer;

// The scene-graph element: transform, colour, opacity, children, tag, name, actions, pause.
// Nodes are always owned by shared_ptr; a parent owns its children and a child knows its
// parent by a plain pointer.
class Node : public std::enable_shared_from_this<Node>, public Drawable {
  public:
    using Ptr = std::shared_ptr<Node>;
    static constexpr int kInvalidTag = -1;

    static std::shared_ptr<Node> create() { return std::make_shared<Node>(); }
    Node() = default;
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // The class name as written in the code, for snapshots.
    virtual std::string className() const { return "Node"; }

    // --- transform and look
    void setPosition(Vec2 p) { position_ = p; }
    void setPosition(float x, float y) { position_ = {x, y}; }
    Vec2 position() const { return position_; }
    void setAnchorPoint(Vec2 a) { anchor_ = a; }
    Vec2 anchorPoint() const { return anchor_; }
    virtual void setContentSize(Size s) { contentSize_ = s; }
    Size contentSize() const { return contentSize_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    void setOpacity(std::uint8_t o) { opacity_ = o; }
    std::uint8_t opacity() const { return opacity_; }
    void setColor(Color3B c) { color_ = c; }
    Color3B color() const { return color_; }
    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    void setLocalZOrder(int z) { z_ = z; }
    int localZOrder() const { return z_; }
    void setTag(int t) { tag_ = t; }
    int tag() const { return tag_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& name() const { return name_; }

    // --- children
    void addChild(const Ptr& child);
    void addChild(const Ptr& child, int z);
    void addChild(const Ptr& child, int z, int tag);
    const std::vector<Ptr>& children() const { return children_; }
    // Children in drawing order: by z-order, equal z-orders in the order of adding.
    std::vector<Ptr> sortedChildren() const;
    Node* getChildByTag(int tag) const;
    Node* getChildByName(std::string_view name) const;
    Node* parent() const { return parent_; }
    void removeChild(Node* child, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    void removeFromParentAndCleanup(bool cleanup) { removeFromParent(cleanup); }

    // --- coordinates
    // Maps this node's content coordinates into its parent's.
    Transform nodeToParentTransform() const;
    Transform nodeToWorldTransform() const;
    Vec2 convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }
    Vec2 convertToNodeSpace(Vec2 world) const { return nodeToWorldTransform().applyInverse(world); }
    // Where the node's position lies in world (design) coordinates.
    Vec2 worldPosition() const;
    // Whether a world (design) point lies on the content rectangle, edges included.
    bool containsWorldPoint(Vec2 world) const;

    // --- life on the stage
    virtual void onEnter();
    virtual void onExit();
    bool isRunning() const { return running_; }
    // Stops this node's actions and timers and drops its touch listener, children included.
    virtual void cleanup();

    // --- pause (this node only, as in the engine's usual contract)
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }

    // --- actions, run by the current Director's ActionManager
    Action* runAction(std::shared_ptr<Action> action);
    void stopAllActions();
    void stopAction(Action* action);
    int numberOfRunningActions() const;

    // --- timers owned by the node: they pause with it and end with its cleanup
    TimerHandle schedule(std::function<void(float)> callback, double interval = 0);
    void scheduleOnce(std::function<void(float)> callback, double delay);
    void unschedule(TimerHandle handle);
    void unscheduleAllTimers();

    // --- touch
    void setTouchListener(TouchListener listener);
    void clearTouchListener() { touch_.reset(); }
    TouchListener* touchListener() const { return touch_.get(); }

    // --- drawing: children with negative z-order, the node itself, then the rest
    void visit(Renderer& renderer, const Transform& parentWorld) const final;
    virtual void draw(Renderer& renderer, const Transform& world) const;

    // Class-specific fields for snapshots ("image", "text", "state"...).
    virtual void describe(nlohmann::json& out) const;

  private:
    void setParent(Node* p) { parent_ = p; }
    TimerHandle addTimer(std::function<void(float)> callback, double interval, bool once);
    void detachChild(std::size_t index, bool cleanup);

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1;
    float scaleY_ = 1;
    std::uint8_t opacity_ = 255;
    Color3B color_;
    bool visible_ = true;
    int z_ = 0;
    int tag_ = kInvalidTag;
    std::string name_;

    std::vector<Ptr> children_;
    Node* parent_ = nullptr;
    std::uint64_t orderOfArrival_ = 0;
    bool running_ = false;
    bool paused_ = false;
    std::vector<TimerHandle> timers_;
    std::unique_ptr<TouchListener> touch_;

    static inline std::uint64_t arrivalCounter_ = 0;
};

}  // namespace engine
