/*
 * Keeps a tree of nodes and passes entering, leaving, clean-up and drawing down through it. A
 * parent owns its children through shared pointers, while a child points back with a raw parent_
 * that has to be cleared when the two part. Actions and timers live in NodeServices; the node
 * keeps the timer handles so that it can cancel them. visit composes the transforms on the way
 * down and draws in z order.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/base/Error.h"
#include "engine/scene/NodeServices.h"

namespace engine {

namespace {
// For calls that cannot work without services. Those that stop or cancel something test for null
// themselves, so they can run after the services are gone.
NodeServices& services() {
    NodeServices* s = NodeServices::current();
    if (!s) throw Error("no Director is running: make one before running actions or timers");
    return *s;
}
}  // namespace

Node::~Node() {
    // Children held elsewhere outlive this node and would be left with a dangling parent pointer.
    for (auto& c : children_) c->setParent(nullptr);
    if (NodeServices* s = NodeServices::current()) {
        s->stopAllActions(this);
        for (auto h : timers_) s->cancelTimer(h);
    }
}

void Node::addChild(const Ptr& child) {
    // A null child is passed on, so that the last overload reports it.
    addChild(child, child ? child->z_ : 0);
}

void Node::addChild(const Ptr& child, int z) {
    addChild(child, z, child ? child->tag_ : kInvalidTag);
}

void Node::addChild(const Ptr& child, int z, int tag) {
    if (!child) throw Error("Node::addChild: the child is null");
    if (child->parent_) throw Error("Node::addChild: the child already has a parent");
    if (child.get() == this) throw Error("Node::addChild: a node cannot be its own child");
    child->z_ = z;
    child->tag_ = tag;
    child->orderOfArrival_ = ++arrivalCounter_;
    child->setParent(this);
    children_.push_back(child);
    // Comes last, so that onEnter finds the child already linked into the tree.
    if (running_) child->onEnter();
}

std::vector<Node::Ptr> Node::sortedChildren() const {
    std::vector<Ptr> sorted = children_;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Ptr& a, const Ptr& b) {
        // Equal z falls back on the order of adding: children with z 0, -1, 0 are sorted as
        // second, first, third.
        return a->z_ != b->z_ ? a->z_ < b->z_ : a->orderOfArrival_ < b->orderOfArrival_;
    });
    return sorted;
}

Node* Node::getChildByTag(int tag) const {
    // Searches direct children only; the first match in insertion order wins.
    for (auto& c : children_)
        if (c->tag_ == tag) return c.get();
    return nullptr;
}

Node* Node::getChildByName(std::string_view name) const {
    for (auto& c : children_)
        if (c->name_ == name) return c.get();
    return nullptr;
}

void Node::detachChild(std::size_t index, bool cleanup) {
    Ptr child = children_[index];  // keep it alive through its exit
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    // The child has left the list but still has its parent during exit and clean-up, so its
    // callbacks can reach the parent.
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    child->setParent(nullptr);
}

void Node::removeChild(Node* child, bool cleanup) {
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) {
            detachChild(i, cleanup);
            return;
        }
}

// Works from the back, so no remaining child has to move, and goes on until the list is empty,
// which includes children added by an exit callback.
void Node::removeAllChildren(bool cleanup) {
    while (!children_.empty()) detachChild(children_.size() - 1, cleanup);
}

void Node::removeFromParent(bool cleanup) {
    // The parent may hold the last reference, so this node may be gone when the call returns.
    if (parent_) parent_->removeChild(this, cleanup);
}

Transform Node::nodeToParentTransform() const {
    Vec2 anchorPoints{anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
    // The anchor stays at position_ under scaling: for size 100x40, anchor 0.5, scale 2 and
    // position (300, 200), the origin is (300 - 50*2, 200 - 20*2) = (200, 160).
    return {scaleX_, scaleY_, position_.x - anchorPoints.x * scaleX_,
            position_.y - anchorPoints.y * scaleY_};
}

Transform Node::nodeToWorldTransform() const {
    Transform t = nodeToParentTransform();
    // Each ancestor is multiplied on the left, so the nearest parent applies first.
    for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform() * t;
    return t;
}

Vec2 Node::worldPosition() const {
    return parent_ ? parent_->convertToWorldSpace(position_) : position_;
}

bool Node::containsWorldPoint(Vec2 world) const {
    Vec2 local = convertToNodeSpace(world);
    return local.x >= 0 && local.y >= 0 && local.x <= contentSize_.width &&
           local.y <= contentSize_.height;
}

void Node::onEnter() {
    // Set before the children enter: a child added meanwhile is entered by addChild and is not in
    // the copied list, so it enters once. The copy also keeps the loop valid if children_ changes.
    running_ = true;
    for (auto& c : std::vector<Ptr>(children_)) c->onEnter();
}

void Node::onExit() {
    for (auto& c : std::vector<Ptr>(children_)) c->onExit();
    running_ = false;
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllTimers();
    touch_.reset();
    for (auto& c : std::vector<Ptr>(children_)) c->cleanup();
}

Action* Node::runAction(std::shared_ptr<Action> action) {
    if (!action) return nullptr;
    // Empty in a constructor or for a node on the stack, as no shared_ptr owns the node then.
    auto self = weak_from_this().lock();
    if (!self) throw Error("Node::runAction: the node must be owned by a shared_ptr");
    // Taken before the move empties the shared pointer.
    Action* raw = action.get();
    services().runAction(std::move(action), self);
    return raw;
}

void Node::stopAllActions() {
    if (NodeServices* s = NodeServices::current()) s->stopAllActions(this);
}

void Node::stopAction(Action* action) {
    if (NodeServices* s = NodeServices::current()) s->stopAction(action);
}

int Node::numberOfRunningActions() const {
    NodeServices* s = NodeServices::current();
    return s ? static_cast<int>(s->actionCountFor(this)) : 0;
}

TimerHandle Node::schedule(std::function<void(float)> callback, double interval) {
    return addTimer(std::move(callback), interval, false);
}

void Node::scheduleOnce(std::function<void(float)> callback, double delay) {
    addTimer(std::move(callback), delay, true);
}

TimerHandle Node::addTimer(std::function<void(float)> callback, double interval, bool once) {
    auto self = weak_from_this().lock();
    if (!self) throw Error("Node: a node must be owned by a shared_ptr before it has timers");
    NodeServices& s = services();
    // Without this, timers_ would grow with each one-shot timer that has fired.
    std::erase_if(timers_, [&](TimerHandle h) { return !s.isTimerScheduled(h); });  // ended ones
    TimerHandle h = s.scheduleTimer(std::move(callback), interval, self, once);
    timers_.push_back(h);
    return h;
}

void Node::unschedule(TimerHandle handle) {
    if (NodeServices* s = NodeServices::current()) s->cancelTimer(handle);
    std::erase(timers_, handle);
}

void Node::unscheduleAllTimers() {
    if (NodeServices* s = NodeServices::current())
        for (auto h : timers_) s->cancelTimer(h);
    timers_.clear();
}

void Node::setTouchListener(TouchListener listener) {
    touch_ = std::make_unique<TouchListener>(std::move(listener));
}

void Node::visit(Renderer& renderer, const Transform& parentWorld) const {
    if (!visible_) return;
    Transform world = parentWorld * nodeToParentTransform();
    // A leaf skips the copying and sorting.
    if (children_.empty()) {
        draw(renderer, world);
        return;
    }
    std::vector<Ptr> sorted = sortedChildren();
    std::size_t i = 0;
    // Children with negative z are drawn beneath this node's own content and the rest above it: z
    // -1, then the node, then 0 and 2.
    for (; i < sorted.size() && sorted[i]->z_ < 0; ++i) sorted[i]->visit(renderer, world);
    draw(renderer, world);
    for (; i < sorted.size(); ++i) sorted[i]->visit(renderer, world);
}

void Node::draw(Renderer&, const Transform&) const {}

void Node::describe(nlohmann::json&) const {}

}  // namespace engine
