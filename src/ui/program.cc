#include "ui/program.h"

namespace ui {
namespace {

// Runs ReleaseProgramState when start-up's scope ends, however it ends.
class ReleaseAtExit {
 public:
  explicit ReleaseAtExit(ProgramState& state) : state_(state) {}
  ~ReleaseAtExit() { ReleaseProgramState(state_); }
  ReleaseAtExit(const ReleaseAtExit&) = delete;
  ReleaseAtExit& operator=(const ReleaseAtExit&) = delete;

 private:
  ProgramState& state_;
};

}  // namespace

WindowEvents BindHandlers(ProgramState& state, Toolkit& toolkit) {
  return WindowEvents{
      .item_picked = [&state, &toolkit] { SelectMode(state, toolkit); },
      .browse_clicked = [&state, &toolkit] { BrowseForFile(state, toolkit); },
      .start_clicked = [&state, &toolkit] { StartConversion(state, toolkit); },
      .help_released = [&state, &toolkit] { ShowNextHelpPage(state, toolkit); },
      .timer_ticked = [&state, &toolkit] { AdvanceMarquee(state, toolkit); },
  };
}

int RunProgram(Toolkit& toolkit) {
  ProgramState state = CreateProgramState();
  ReleaseAtExit release(state);
  toolkit.CreateMainWindow(MainWindowDefinition(), BindHandlers(state, toolkit));
  InitializeWindow(state, toolkit);
  toolkit.ShowMainWindow();
  return toolkit.RunEventLoop();
}

}  // namespace ui
