#include "engine/base/Error.h"

#include <backtrace.h>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace engine {

namespace {

std::string demangled(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> text(
        abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && text ? std::string(text.get()) : std::string(name);
}

// The toolchain's reader of debug information and symbol tables: it names functions that the
// dynamic symbols leave out (file-local ones, the cold parts an optimiser splits off) and, with
// debug information, gives file, line and the calls inlined at a point. Made once, at the first
// trace printed.
backtrace_state* symbolReader() {
    static backtrace_state* state = backtrace_create_state(
        nullptr, 1, [](void*, const char*, int) {}, nullptr);
    return state;
}

struct FrameText {
    std::string* out;
    const char* module;
    bool named = false;
};

// One line for each function at a return address, innermost first: with its file and line when
// there is debug information, else with the binary it lies in.
void describe(void* address, std::string& out) {
    Dl_info info{};
    const char* module = ::dladdr(address, &info) && info.dli_fname ? info.dli_fname : "?";
    FrameText text{&out, module};
    if (backtrace_state* reader = symbolReader()) {
        // Look up the call that the return address follows: a call as the last instruction of
        // a function (a throw, say) would otherwise name the function after it.
        const auto pc = reinterpret_cast<std::uintptr_t>(address) - 1;
        backtrace_pcinfo(
            reader, pc,
            [](void* data, std::uintptr_t, const char* source, int line, const char* function) {
                auto& t = *static_cast<FrameText*>(data);
                if (!function) return 0;
                *t.out += "  " + demangled(function) + "  ";
                *t.out += source ? "at " + std::string(source) + ":" + std::to_string(line)
                                 : "[" + std::string(t.module) + "]";
                *t.out += '\n';
                t.named = true;
                return 0;
            },
            [](void*, const char*, int) {}, &text);
        // Code without debug information (in a binary that has some): the symbol table.
        if (!text.named)
            backtrace_syminfo(
                reader, pc,
                [](void* data, std::uintptr_t, const char* symbol, std::uintptr_t, std::uintptr_t) {
                    auto& t = *static_cast<FrameText*>(data);
                    if (!symbol) return;
                    *t.out += "  " + demangled(symbol) + "  [" + t.module + "]\n";
                    t.named = true;
                },
                [](void*, const char*, int) {}, &text);
    }
    if (!text.named) {
        char where[32];
        std::snprintf(where, sizeof where, "%p", address);
        out += "  " + std::string(module) + " [" + where + "]\n";
    }
}

std::string symbolise(void* const* frames, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) describe(frames[i], out);
    return out;
}

// Where in `frames` the caller of the function that took them begins: above it lie that
// function and whatever the stack walk adds (a sanitizer adds a frame of its own).
int callerIndex(void* const* frames, int count, const void* returnAddress, int otherwise) {
    for (int i = 0; i < count; ++i)
        if (frames[i] == returnAddress) return i;
    return std::min(count, otherwise);
}

// The raw return addresses of the latest throws of this thread, named only when printed, so a
// throw that is caught and handled pays for the stack walk alone. Plain data: the thread-local
// needs no constructor, which matters inside the throw.
constexpr int kThrowFrames = 48;
constexpr unsigned kThrowsKept = 4;
struct ThrowRecord {
    const void* object;
    const std::type_info* type;
    const void* site;  // the return address into the throwing function
    int count;
    void* frames[kThrowFrames];
};
struct ThrowLog {
    ThrowRecord records[kThrowsKept];
    unsigned next;
};
thread_local ThrowLog throwLog;

}  // namespace

// Out of line, so that the return address below is this function's own.
[[gnu::noinline]] std::string Error::captureBacktrace(int skip) {
    void* frames[64];
    int count = ::backtrace(frames, 64);
    int first = std::min(count, callerIndex(frames, count, __builtin_return_address(0), 1) + skip);
    return symbolise(frames + first, count - first);
}

std::string Error::thrownBacktrace(const std::exception& e) {
    // The thrown object is the most derived one, whichever base the handler caught it by.
    const void* object = dynamic_cast<const void*>(&e);
    const ThrowLog& log = throwLog;
    for (unsigned k = 1; k <= kThrowsKept; ++k) {
        const ThrowRecord& r = log.records[(log.next - k) % kThrowsKept];
        if (r.object == object && r.type && *r.type == typeid(e)) {
            int first = callerIndex(r.frames, r.count, r.site, 0);
            return symbolise(r.frames + first, r.count - first);
        }
    }
    return {};
}

// Out of line, so that the return address below leads into the code that makes the error.
[[gnu::noinline]] Error::Error(const std::string& message) : std::runtime_error(message) {
    count_ = ::backtrace(frames_.data(), static_cast<int>(frames_.size()));
    first_ = callerIndex(frames_.data(), count_, __builtin_return_address(0), 1);
}

std::string Error::backtrace() const {
    return symbolise(frames_.data() + first_, count_ - first_);
}

}  // namespace engine

// Every C++ throw of the program passes here (the executable's definition comes first in symbol
// lookup, ahead of the C++ runtime and of a sanitizer's own hook): note where it happened, then
// hand over to the next definition. Defined as the runtime's header declares it.
namespace __cxxabiv1 {
extern "C" void __cxa_throw(void* object, std::type_info* type, void (*destroy)(void*)) {
    using Throw = void (*)(void*, std::type_info*, void (*)(void*));
    static const Throw next = reinterpret_cast<Throw>(::dlsym(RTLD_NEXT, "__cxa_throw"));
    if (!next) {
        std::fputs("fatal: the C++ runtime's __cxa_throw was not found\n", stderr);
        std::abort();
    }
    engine::ThrowLog& log = engine::throwLog;
    engine::ThrowRecord& r = log.records[log.next % engine::kThrowsKept];
    r.object = object;
    r.type = type;
    r.site = __builtin_return_address(0);
    r.count = ::backtrace(r.frames, engine::kThrowFrames);
    ++log.next;
    next(object, type, destroy);
    std::abort();  // not reached: the throw does not come back
}
}  // namespace __cxxabiv1
