// The console of a command-line program: its standard output and error, and
// the interrupt (Ctrl+C) with which the user asks it to stop. Each platform
// implements this in a file of its own (console_posix.cc, console_windows.cc).
#ifndef TEXTOPS_CONSOLE_H_
#define TEXTOPS_CONSOLE_H_

#include <memory>
#include <stop_token>
#include <string_view>

namespace textops {

enum class ConsoleStream { kOutput, kError };

// Writes `text` (a text in the program's code page) and a line end to
// `stream`. On Linux the text goes out as UTF-8 with "\n". On Windows it goes
// to a console as UTF-16 through the console API, so it shows right whatever
// the console's code page; to a file or pipe as UTF-8 with "\r\n". Returns
// false when the write fails.
bool WriteConsoleLine(ConsoleStream stream, std::string_view text);

// While it lives, an interrupt no longer ends the program but requests a stop
// through the stop source it was made with: on Linux SIGINT and SIGTERM, on
// Windows the console's control events (Ctrl+C, Ctrl+Break, closing the
// console, logoff, shutdown; after the last three, which end the program as
// soon as their handler returns, the handler waits until the watch is
// destroyed, up to 4 s, so that the run can wind down and remove its
// temporary files). On Linux it also ignores SIGPIPE, so that a line written
// into a pipe whose reader has gone fails (WriteConsoleLine returns false)
// instead of ending the program.
class InterruptWatch {
 public:
  InterruptWatch() = default;
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;
  virtual ~InterruptWatch() = default;
};

// Starts watching for interrupts. REQUIRES: on Linux, no other thread runs
// yet (the threads started later inherit the blocked signals); at most one
// watch at a time.
std::unique_ptr<InterruptWatch> WatchInterrupts(std::stop_source stop);

}  // namespace textops

#endif  // TEXTOPS_CONSOLE_H_
