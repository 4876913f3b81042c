// Start-up and shut-down of the program on a given toolkit.
#ifndef UI_PROGRAM_H_
#define UI_PROGRAM_H_

#include "ui/handlers.h"
#include "ui/toolkit.h"

namespace ui {

// The window's events bound to the handlers, over `state` and `toolkit`.
WindowEvents BindHandlers(ProgramState& state, Toolkit& toolkit);

// Runs the program on `toolkit`, which has already set itself up: creates
// the program state, creates the main window hidden, runs InitializeWindow,
// shows the window, runs the event loop until the window has been closed and
// releases the program state. Returns the event loop's exit status.
int RunProgram(Toolkit& toolkit);

}  // namespace ui

#endif  // UI_PROGRAM_H_
