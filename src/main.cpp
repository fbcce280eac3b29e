// The entry point. The error hook goes in first, then the program sets up the display from the
// start-up configuration, makes the app object and runs it.
#include <string>
#include <vector>

#include "harness/Harness.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return runProgram(args);
}
