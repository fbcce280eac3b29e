#pragma once

#include <exception>
#include <string>

// The global error hook: prints a failed call of the game's code as a framed block in the log.
//   ----------------------------------------
//   GAME ERROR: <message>
//   <empty line>
//   <stack trace>
//   ----------------------------------------
void errorHook(const std::exception& error);

// The block as the hook prints it.
std::string formatError(const std::string& message, const std::string& traceback);
