#include "engine/scene/Scene.h"

#include "engine/core/Director.h"

namespace engine {

Scene::Scene() {
    if (Director* d = Director::current()) setContentSize(d->designSize());
}

}  // namespace engine
