/*
 * Gives a new layer the design size if services are current.
 */
#include "engine/scene/Layer.h"

#include "engine/scene/NodeServices.h"

namespace engine {

Layer::Layer() {
    if (NodeServices* s = NodeServices::current()) setContentSize(s->designSize());
}

}  // namespace engine
