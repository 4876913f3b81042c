// The program-wide values and the event handlers of the main window, the
// help label and the timer. They work only
// through the Toolkit and the conversion and textops libraries: no Qt here.
#ifndef UI_HANDLERS_H_
#define UI_HANDLERS_H_

#include <string>
#include <vector>

#include "textops/files.h"
#include "ui/toolkit.h"

namespace ui {

// The program-wide values of the user interface. The lines, the template name
// and the content accumulator of a conversion live inside one run of
// conversion::ConvertTextFile and are released when it returns.
struct ProgramState {
  int mode = -1;  // -1 until the first pick, then the picked item's index
  std::vector<std::string> help_pages;
  int help_page_index = 1;  // 1-based: the page that the next click shows
  std::vector<std::string> caption_characters;
  int marquee_position = 0;  // 0-based: the character that the next tick lowers
  // The files that a conversion reads and writes; tests put slow ones here.
  textops::FileSystem* files = &textops::LocalFileSystem();
};

// Start-up: the state with its arrays empty.
ProgramState CreateProgramState();
// Shut-down: releases the help pages and then the caption characters, each
// element first and then the array.
void ReleaseProgramState(ProgramState& state);

// The window has been created and is still hidden: gives the program-wide
// values their start values, sets up the open-file dialog (open an existing
// file, starting in the run directory), then loads the help pages and then
// the caption characters. Changes no text and no state of any control.
void InitializeWindow(ProgramState& state, Toolkit& toolkit);

// An item of the mode list has been picked (also the one already selected):
// takes the mode, empties the path box, disables Start, sets the prompt for
// a text file (item value 0), a template file (2) or a folder (any other),
// and keeps the list disabled through a wait of 333 ms that dispatches events.
void SelectMode(ProgramState& state, Toolkit& toolkit);

// The Browse button has been clicked: restores the notice label, then by the
// mode runs the open-file dialog and enables Start for an acceptable text
// file (mode 0) or template file (mode 2, the dialog showing "*.rux"), or
// runs the folder dialog and enables Start for an acceptable folder (mode 1),
// or asks for a mode and gives the mode list the focus (mode -1). A path that
// is not acceptable gets a box that says why: for a folder, that it cannot be
// read or holds no text file (conversion::FolderRefusal). Keeps the button
// disabled through a wait of 333 ms that dispatches events.
void BrowseForFile(ProgramState& state, Toolkit& toolkit);

// The Start button has been clicked: disables it and converts the file that
// the open-file dialog holds (mode 0) or the folder that the folder dialog
// holds (mode 1), or restores the template file that the open-file dialog
// holds into the run directory (mode 2); tells the outcome in a message box
// and, on success, in the notice label. A file or folder gone since Browse is
// refused as Browse refuses it. The job runs on a worker thread while the
// toolkit dispatches events (Toolkit::RunJobProcessingEvents), with the mode
// list and Browse disabled until it has ended; a job that takes more than
// about half a second shows "正在转换：37%" ("正在还原：37%" for a restore)
// in the notice label meanwhile, which a failure then puts back to the notice
// of the window definition. Closing the window stops the job, which then
// writes nothing.
void StartConversion(ProgramState& state, Toolkit& toolkit);

// A path given at start or dropped onto the window (`path`, full): taken as
// if chosen with Browse and OK. The mode list shows the mode for its kind
// (folder; file ending in ".rux", restored; any other file) and the prompt
// follows; the notice label is restored; the
// mode's dialog holds the path as its last choice; the path box shows it and
// Start is enabled when it is acceptable, else a box tells why, as after
// Browse. A path that does not exist is refused with a box, and nothing else
// changes.
void TakeGivenPath(ProgramState& state, Toolkit& toolkit, const std::string& path);

// The left mouse button has been released over the help label (or a key
// asked for the next page): shows the next help page, described with its
// number and the page count for assistive technology.
void ShowNextHelpPage(ProgramState& state, Toolkit& toolkit);

// The timer has ticked: moves the raised letter of the caption on by one;
// while the desktop asks for less motion, puts the caption back on its
// first text instead, and then leaves it.
void AdvanceMarquee(ProgramState& state, Toolkit& toolkit);

}  // namespace ui

#endif  // UI_HANDLERS_H_
