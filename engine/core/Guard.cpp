/*
 * Keeps one error handler for the whole program and passes reported exceptions to it, or to the
 * log while none is set.
 */
#include "engine/core/Guard.h"

#include <string>

#include "engine/base/Log.h"

namespace engine {
namespace {
ErrorHandler& handler() {
    static ErrorHandler h;
    return h;
}
}  // namespace

void setErrorHandler(ErrorHandler h) {
    handler() = std::move(h);
}

void reportError(const std::exception& e) {
    if (handler()) {
        handler()(e);
    } else {
        Log::error(std::string("uncaught error: ") + e.what());
    }
}

}  // namespace engine
