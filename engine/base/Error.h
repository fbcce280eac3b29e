#pragma once

#include <stdexcept>
#include <string>

namespace engine {

// A failure of misuse (a broken precondition). It records the call stack where it was made.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message);

    // One frame a line, innermost first, starting at the caller of the constructor.
    const std::string& backtrace() const { return backtrace_; }

    // The current call stack as text, skipping `skip` frames above the caller.
    static std::string captureBacktrace(int skip = 0);

private:
    std::string backtrace_;
};

}  // namespace engine
