// Where an exception was thrown: the stack noted at each throw and the error hook that prints it.
#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/Error.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Guard.h"
#include "harness/ErrorHook.h"

// Outside any unnamed namespace and kept out of line, so that each keeps a frame of its own and a
// name the program exports. The work after each call keeps it from becoming a jump.
[[gnu::noinline]] int isorunTestThrower(int n) {
    if (n >= 0) throw std::out_of_range("cell " + std::to_string(n) + " is off the path");
    return n;
}
[[gnu::noinline]] int isorunTestMiddle(int n) {
    return isorunTestThrower(n) + 1;
}
[[gnu::noinline]] int isorunTestOuter(int n) {
    return isorunTestMiddle(n) * 2;
}
// An error whose standard base comes after another with its own virtual table, so a handler's
// reference to it is not the thrown object's address.
struct Tag {
    virtual ~Tag() = default;
    int tag = 0;
};
struct TaggedError : Tag, std::runtime_error {
    TaggedError() : std::runtime_error("tagged") {}
};
[[gnu::noinline]] int isorunTestTaggedThrower(int n) {
    if (n >= 0) throw TaggedError();
    return n;
}
[[gnu::noinline]] int isorunTestLibraryThrower(const std::vector<int>& v) {
    return v.at(v.size()) + 1;  // thrown from inside the C++ library
}

namespace {

// The text of thrownBacktrace() for the exception `body` lets escape, as a handler sees it.
template <class F>
std::string traceOfEscaping(F&& body) {
    try {
        body();
    } catch (const std::exception& e) {
        return engine::Error::thrownBacktrace(e);
    }
    ADD_FAILURE() << "nothing was thrown";
    return {};
}

TEST(ThrownBacktrace, NamesTheThrowerWhicheverWayTheExceptionArrives) {
    struct Case {
        const char* what;
        std::function<void()> body;
        const char* thrower;  // nullptr: not known
    };
    const Case cases[] = {
        {"thrown and caught", [] { isorunTestOuter(3); }, "isorunTestThrower"},
        {"caught by a base that is not its first", [] { isorunTestTaggedThrower(0); },
         "isorunTestTaggedThrower"},
        {"thrown inside the C++ library",
         [] {
             isorunTestLibraryThrower({1, 2});
         },
         "isorunTestLibraryThrower"},
        {"rethrown by a handler on the way",
         [] {
             try {
                 isorunTestOuter(1);
             } catch (...) {
                 throw;
             }
         },
         "isorunTestThrower"},
        {"other throws caught while it is handled",
         [] {
             try {
                 isorunTestOuter(2);
             } catch (...) {
                 for (int i = 0; i < 2; ++i) {
                     try {
                         throw std::runtime_error("aside");
                     } catch (const std::exception&) {
                     }
                 }
                 throw;
             }
         },
         "isorunTestThrower"},
        {"never thrown, only carried",
         [] {
             std::rethrow_exception(std::make_exception_ptr(std::logic_error("made, not thrown")));
         },
         nullptr},
    };
    for (const auto& c : cases) {
        std::string trace = traceOfEscaping(c.body);
        if (!c.thrower) {
            EXPECT_EQ(trace, "") << c.what;
            continue;
        }
        // Innermost first: the thrower comes before the test that called it.
        auto at = trace.find(c.thrower);
        ASSERT_NE(at, std::string::npos) << c.what << "\n" << trace;
        EXPECT_LT(at, trace.find("ThrownBacktrace_NamesTheThrower")) << c.what << "\n" << trace;
    }
}

TEST(ErrorHook, ShowsWhereAStandardExceptionWasThrownInAFrame) {
    engine::Director director;
    engine::LogCapture log;
    engine::setErrorHandler(errorHook);
    director.scheduler().schedule([](float) { isorunTestOuter(7); }, 0, nullptr, true);
    director.frame(1.0 / 60);
    engine::setErrorHandler(nullptr);
    auto lines = log.texts(engine::LogLevel::Plain);
    ASSERT_EQ(lines.size(), 1u);
    const std::string& text = lines[0];
    const std::string rule(40, '-');
    ASSERT_EQ(text.rfind(rule + "\nGAME ERROR: cell 7 is off the path\n\n  ", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - rule.size() - 1), "\n" + rule);
    // The whole way down from the frame to the throw, in that order from the innermost.
    std::size_t last = 0;
    for (const char* name :
         {"isorunTestThrower", "isorunTestMiddle", "isorunTestOuter", "engine::Director::frame"}) {
        auto at = text.find(name);
        ASSERT_NE(at, std::string::npos) << name << "\n" << text;
        EXPECT_GE(at, last) << name << "\n" << text;
        last = at;
    }
}

}  // namespace
