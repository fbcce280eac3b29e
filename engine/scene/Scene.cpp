/*
 * Sizes a new scene to the current node services' design size, if there are any.
 */
#include "engine/scene/Scene.h"

#include "engine/scene/NodeServices.h"

namespace engine {

Scene::Scene() {
    if (NodeServices* s = NodeServices::current()) setContentSize(s->designSize());
}

}  // namespace engine
