#pragma once

#include <string>
#include <vector>

// The program: reads the options, sets up the engine services and the display (a window, or the
// headless target), starts the app and runs frames, carrying out the script steps and writing
// the --record files. Returns the exit status (2 for bad input).
int runProgram(const std::vector<std::string>& args);
