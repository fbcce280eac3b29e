/*
 * Turns the command line into an exit status: bad options give 2 with a message on stderr, help
 * gives 0 on stdout, and otherwise the run decides.
 */
#include "harness/Harness.h"

#include <cstdio>

#include "harness/Options.h"
#include "harness/Program.h"

int runProgram(const std::vector<std::string>& args) {
    auto parsed = parseOptions(args);
    if (auto* error = std::get_if<std::string>(&parsed)) {
        std::fprintf(stderr, "isorun: %s (--help lists the options)\n", error->c_str());
        return 2;
    }
    const Options& options = std::get<Options>(parsed);
    if (options.help) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    Program program(options);
    return program.run();
}
