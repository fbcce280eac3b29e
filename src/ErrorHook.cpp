#include "ErrorHook.h"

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
    auto* ours = dynamic_cast<const engine::Error*>(&error);
    // An engine error carries the stack where it was raised; any other, the stack from here up.
    std::string trace = ours ? ours->backtrace() : engine::Error::captureBacktrace(1);
    engine::Log::report(formatError(error.what(), trace));
}
