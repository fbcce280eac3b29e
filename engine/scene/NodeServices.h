#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/base/Size.h"
#include "engine/scene/TimerHandle.h"

namespace engine {

class Action;
class Node;

// What nodes reach for on the stage they play on: the running of their actions and timers, the
// design size and the lookup of resources. The Director provides them; the most recently made
// provider is the current one.
class NodeServices {
  public:
    // nullptr while none exists.
    static NodeServices* current();
    // The full path of a resource through the current provider; "" when there is none or the
    // resource is not found.
    static std::string findResource(std::string_view name);

    virtual void runAction(std::shared_ptr<Action> action, const std::shared_ptr<Node>& target) = 0;
    virtual void stopAction(Action* action) = 0;
    virtual void stopAllActions(const Node* target) = 0;
    virtual std::size_t actionCountFor(const Node* target) const = 0;

    virtual TimerHandle scheduleTimer(std::function<void(float)> callback, double interval,
                                      const std::shared_ptr<Node>& owner, bool once) = 0;
    virtual void cancelTimer(TimerHandle handle) = 0;
    virtual bool isTimerScheduled(TimerHandle handle) const = 0;

    virtual Size designSize() const = 0;
    // A resource name to its full path ("" when not found).
    virtual std::string fullPathFor(std::string_view name) const = 0;

  protected:
    NodeServices() = default;
    ~NodeServices() = default;
    NodeServices(const NodeServices&) = delete;
    NodeServices& operator=(const NodeServices&) = delete;
    static void setCurrent(NodeServices* services);
};

}  // namespace engine
