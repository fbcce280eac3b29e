/*
 * Keeps one global, unowned pointer to the current provider; resource lookups go through it and
 * yield an empty string while it is null.
 */
#include "engine/scene/NodeServices.h"

namespace engine {

namespace {
NodeServices* currentServices = nullptr;
}

NodeServices* NodeServices::current() {
    return currentServices;
}

void NodeServices::setCurrent(NodeServices* services) {
    currentServices = services;
}

std::string NodeServices::findResource(std::string_view name) {
    return currentServices ? currentServices->fullPathFor(name) : std::string();
}

}  // namespace engine
