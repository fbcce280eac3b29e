#pragma once

#include <exception>
#include <functional>

namespace engine {

// Where an exception that escapes a callback of the game goes. The default logs it.
using ErrorHandler = std::function<void(const std::exception&)>;
void setErrorHandler(ErrorHandler handler);

// Reports an exception to the installed handler.
void reportError(const std::exception& e);

// Runs `f`, handing any exception it throws to the error handler, so that one failing callback
// does not stop the frame.
template <class F>
void guarded(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        reportError(e);
    }
}

}  // namespace engine
