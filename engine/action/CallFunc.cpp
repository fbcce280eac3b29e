#include "engine/action/CallFunc.h"

namespace engine {

void CallFunc::update(float t) {
    if (t < 1 || called_) return;
    called_ = true;
    // The function may remove the node or stop this action; keep ourselves alive meanwhile.
    auto self = shared_from_this();
    if (function_) function_();
}

}  // namespace engine
