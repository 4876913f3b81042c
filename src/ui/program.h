// Start-up and shut-down of the program on a given toolkit.
#ifndef UI_PROGRAM_H_
#define UI_PROGRAM_H_

#include <string>
#include <string_view>

#include "ui/handlers.h"
#include "ui/toolkit.h"

namespace ui {

// The window's events bound to the handlers, over `state` and `toolkit`.
WindowEvents BindHandlers(ProgramState& state, Toolkit& toolkit);

// Runs the program on `toolkit`, which has already set itself up: creates
// the program state, creates the main window hidden, runs InitializeWindow,
// shows the window, takes `given_path` when there is one (TakeGivenPath), runs
// the event loop until the window has been closed and releases the program
// state. Returns the event loop's exit status.
int RunProgram(Toolkit& toolkit, const std::string& given_path = "");

// The run directory, where the .rux files go, of a copy of the program in
// `program_folder`: that folder itself for a portable copy that can write
// there; the "Tabulon Forge" folder in `documents_folder` for a copy that
// runs installed (`installed`) or cannot write into its folder (not
// `writable`). Texts in the program's code page.
std::string ChooseRunDirectory(std::string_view program_folder, bool installed, bool writable,
                               std::string_view documents_folder);

// Start-up: fixes the run directory (textops::SetRunDirectory) for the
// program in `program_folder`, installed into `install_folder`, whose user
// has the documents folder `documents_folder` (ChooseRunDirectory), and
// creates it when it is missing. When it cannot be created, the program
// still runs, and each conversion reports that it could not write its file.
void SetUpRunDirectory(std::string_view program_folder, std::string_view install_folder,
                       std::string_view documents_folder);

}  // namespace ui

#endif  // UI_PROGRAM_H_
