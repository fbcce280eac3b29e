#include "harness/ErrorHook.h"

#include "engine/base/Error.h"
#include "engine/base/Log.h"

std::string formatError(const std::string& message, const std::string& traceback) {
    const std::string rule(40, '-');
    std::string text = rule + "\n";
    text += "GAME ERROR: " + message + "\n\n";
    text += traceback;
    if (!traceback.empty() && traceback.back() != '\n') text += "\n";
    text += rule;
    return text;
}

void errorHook(const std::exception& error) {
    // An engine error carries the stack where it was made; any other shows where it was thrown,
    // or, when that is not known (thrown on another thread, or never thrown), the stack from here.
    std::string trace;
    if (auto* ours = dynamic_cast<const engine::Error*>(&error)) {
        trace = ours->backtrace();
    } else {
        trace = engine::Error::thrownBacktrace(error);
        if (trace.empty()) trace = engine::Error::captureBacktrace(1);
    }
    engine::Log::report(formatError(error.what(), trace));
}
