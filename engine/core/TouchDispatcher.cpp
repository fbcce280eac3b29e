/*
 * Offers a new touch to listening nodes from the topmost down and remembers those that claim it.
 * Later phases go only to these claimants, wherever the touch has moved. Claimants are held
 * weakly, so a node that goes away mid-touch is skipped.
 */
#include "engine/core/TouchDispatcher.h"

#include <algorithm>

#include "engine/core/Guard.h"
#include "engine/scene/Node.h"

namespace engine {

// Lists nodes in drawing order, back to front: children with negative z, the node itself, then the
// rest. This relies on sortedChildren being in ascending z. An invisible node hides its whole
// subtree, while a paused one loses only its own turn.
void TouchDispatcher::collect(const std::shared_ptr<Node>& node,
                              std::vector<std::shared_ptr<Node>>& out) {
    if (!node->isVisible()) return;
    auto sorted = node->sortedChildren();
    std::size_t i = 0;
    for (; i < sorted.size() && sorted[i]->localZOrder() < 0; ++i) collect(sorted[i], out);
    if (node->touchListener() && !node->isPaused()) out.push_back(node);
    for (; i < sorted.size(); ++i) collect(sorted[i], out);
}

void TouchDispatcher::dispatch(Node& root, TouchPhase phase, Vec2 location) {
    if (phase == TouchPhase::Began) {
        // A new touch while one is held (a lost up event): the old one ends as cancelled.
        if (!claimed_.empty()) cancelAll();
        start_ = location;
        std::vector<std::shared_ptr<Node>> order;
        auto rootPtr = root.shared_from_this();
        collect(rootPtr, order);
        Touch touch{phase, location, start_};
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            Node& node = **it;
            TouchListener* listener = node.touchListener();
            // Checked again because a handler called earlier in this loop may have paused the node
            // or removed its listener.
            if (!listener || !listener->onBegan || node.isPaused()) continue;
            bool claimed = false;
            // A copy: the handler may remove its own node, and with it this listener.
            auto began = listener->onBegan;
            const bool swallow = listener->swallow;
            guarded([&] { claimed = began(touch); });
            if (!claimed) continue;
            claimed_.push_back(*it);
            if (swallow) break;
        }
        return;
    }
    Touch touch{phase, location, start_};
    auto claimants = claimed_;
    // Ended and Cancelled release the claims before the handlers run, so a cancelAll from within
    // one finds nothing left to cancel.
    if (phase != TouchPhase::Moved) claimed_.clear();
    for (auto& weak : claimants) {
        auto node = weak.lock();
        if (!node) continue;
        TouchListener* listener = node->touchListener();
        if (!listener) continue;
        auto handler = phase == TouchPhase::Moved   ? listener->onMoved
                       : phase == TouchPhase::Ended ? listener->onEnded
                                                    : listener->onCancelled;
        if (handler) guarded([&] { handler(touch); });
    }
}

void TouchDispatcher::cancelAll() {
    auto claimants = std::move(claimed_);
    claimed_.clear();
    // No location comes with this call, so the touch is reported at its starting point.
    Touch touch{TouchPhase::Cancelled, start_, start_};
    for (auto& weak : claimants) {
        auto node = weak.lock();
        if (!node || !node->touchListener()) continue;
        if (auto h = node->touchListener()->onCancelled) guarded([&] { h(touch); });
    }
}

}  // namespace engine
