// The console on the real terminal the program runs in, and the way out of
// the program that gives the terminal back. Each platform has its own
// implementation of these two functions.
#pragma once

#include <memory>
#include <string>

#include "console/console.h"

namespace tmguess {

// Takes the terminal over for the game: key presses arrive one at a time,
// unechoed, with Ctrl-C as an ordinary key; the program's 80x25 screen is
// drawn on it. Returns null and a one-line reason in `error` when standard
// input or output is not a terminal or the terminal cannot be used.
// At most one terminal console is open at a time. Destroying it, and every
// other way the program ends (leaveProgram, exit, an uncaught exception; on
// POSIX systems SIGTERM, SIGHUP, SIGQUIT, SIGINT, and SIGABRT, SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGXCPU, which still end it as themselves), gives
// the terminal back as it was. While it is open, SIGXFSZ is ignored: a file
// write beyond the size limit fails instead of ending the program.
std::unique_ptr<Console> openTerminal(std::string& error);

// Gives the terminal back (when a terminal console is open) and ends the
// program with the given exit status.
[[noreturn]] void leaveProgram(int status);

}  // namespace tmguess
