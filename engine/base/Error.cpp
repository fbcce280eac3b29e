#include "engine/base/Error.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>

namespace engine {

namespace {

// backtrace_symbols gives "binary(mangled+0x12) [0xaddr]"; show the demangled name when there is one.
std::string prettyFrame(const char* raw) {
    std::string text(raw);
    auto open = text.find('(');
    auto plus = text.find('+', open == std::string::npos ? 0 : open);
    if (open == std::string::npos || plus == std::string::npos || plus == open + 1) return text;
    std::string mangled = text.substr(open + 1, plus - open - 1);
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), std::free);
    if (status != 0 || !demangled) return text;
    return std::string(demangled.get()) + "  [" + text.substr(0, open) + "]";
}

}  // namespace

std::string Error::captureBacktrace(int skip) {
    void* frames[64];
    int count = ::backtrace(frames, 64);
    std::unique_ptr<char*, void (*)(void*)> symbols(::backtrace_symbols(frames, count), std::free);
    std::string out;
    // Frame 0 is this function, frame 1 its caller.
    for (int i = 1 + skip; i < count; ++i) {
        out += "  ";
        out += symbols ? prettyFrame(symbols.get()[i]) : std::string("?");
        out += '\n';
    }
    return out;
}

Error::Error(const std::string& message)
    : std::runtime_error(message), backtrace_(captureBacktrace(1)) {}

}  // namespace engine
