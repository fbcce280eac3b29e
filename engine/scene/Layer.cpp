#include "engine/scene/Layer.h"

#include "engine/core/Director.h"

namespace engine {

Layer::Layer() {
    if (Director* d = Director::current()) setContentSize(d->designSize());
}

}  // namespace engine
