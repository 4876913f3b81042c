// What the tests of the console need of it beyond console.h: the events that
// a test cannot make the system send on demand. The program never calls
// these.
#ifndef TEXTOPS_CONSOLE_TESTING_H_
#define TEXTOPS_CONSOLE_TESTING_H_

namespace textops {

#ifdef _WIN32
// Hands the console control event `event` (CTRL_C_EVENT, CTRL_CLOSE_EVENT
// ...) to the program's handler, as the system does on a thread of its own,
// and returns whether the handler took it.
bool DeliverConsoleEventForTesting(unsigned long event);
#endif

}  // namespace textops

#endif  // TEXTOPS_CONSOLE_TESTING_H_
