#pragma once

#include <array>
#include <exception>
#include <stdexcept>
#include <string>

namespace engine {

// A failure of misuse (a broken precondition). It records the call stack where it was made.
class Error : public std::runtime_error {
  public:
    explicit Error(const std::string& message);

    // One frame a line, innermost first, starting at the caller of the constructor. The names
    // are looked up here, not when the error is made.
    std::string backtrace() const;

    // The current call stack as text, skipping `skip` frames above the caller.
    static std::string captureBacktrace(int skip = 0);

    // The call stack where `e` was thrown, innermost first, for an exception of any type that
    // this thread threw lately (the last few throws are kept); "" when it is not known.
    static std::string thrownBacktrace(const std::exception& e);

  private:
    std::array<void*, 48> frames_{};
    int first_ = 0;
    int count_ = 0;
};

}  // namespace engine
