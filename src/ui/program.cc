#include "ui/program.h"

#include <cstdlib>
#include <new>
#include <string_view>
#include <system_error>

#include "textops/codepage.h"
#include "textops/files.h"
#include "textops/paths.h"

namespace ui {
namespace {

using Handler = void (*)(ProgramState&, Toolkit&);

// Shows `message` (UTF-8) in an error box and ends the program.
void EndWithErrorBox(Toolkit& toolkit, std::string_view message) {
  toolkit.ShowMessageBox(textops::Utf8ToText(message), textops::Utf8ToText("错误"));
  toolkit.EndProgram(EXIT_FAILURE);
}

// Runs `handler`. When memory runs out (a text file too large to convert,
// say), or the system cannot give a handler a thread (a conversion whose
// thread cannot start fails on its own, and the window goes on), the
// handler's data is released on the way out, and an error box says why
// before the program ends.
template <typename Run>
void RunGuarded(Toolkit& toolkit, const Run& handler) {
  try {
    handler();
  } catch (const std::bad_alloc&) {
    EndWithErrorBox(toolkit, "内存不足，程序即将退出。");
  } catch (const std::system_error&) {
    EndWithErrorBox(toolkit, "系统资源不足，程序即将退出。");
  }
}

// `handler` bound to `state` and `toolkit`, guarded.
std::function<void()> Bind(Handler handler, ProgramState& state, Toolkit& toolkit) {
  return [handler, &state, &toolkit] { RunGuarded(toolkit, [&] { handler(state, toolkit); }); };
}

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
      .item_picked = Bind(SelectMode, state, toolkit),
      .browse_clicked = Bind(BrowseForFile, state, toolkit),
      .start_clicked = Bind(StartConversion, state, toolkit),
      .help_released = Bind(ShowNextHelpPage, state, toolkit),
      .timer_ticked = Bind(AdvanceMarquee, state, toolkit),
      .path_dropped =
          [&state, &toolkit](const std::string& path) {
            RunGuarded(toolkit, [&] { TakeGivenPath(state, toolkit, path); });
          },
  };
}

int RunProgram(Toolkit& toolkit, const std::string& given_path) {
  ProgramState state = CreateProgramState();
  ReleaseAtExit release(state);
  toolkit.CreateMainWindow(MainWindowDefinition(), BindHandlers(state, toolkit));
  InitializeWindow(state, toolkit);
  toolkit.ShowMainWindow();
  if (!given_path.empty()) {
    RunGuarded(toolkit, [&] { TakeGivenPath(state, toolkit, given_path); });
  }
  return toolkit.RunEventLoop();
}

std::string ChooseRunDirectory(std::string_view program_folder, bool installed, bool writable,
                               std::string_view documents_folder) {
  if (!installed && writable) return std::string(program_folder);
  return textops::JoinPath(documents_folder, "Tabulon Forge");
}

void SetUpRunDirectory(std::string_view program_folder, std::string_view install_folder,
                       std::string_view documents_folder) {
  std::string directory =
      ChooseRunDirectory(program_folder, textops::IsSameFolder(program_folder, install_folder),
                         textops::FolderIsWritable(program_folder), documents_folder);
  if (directory != program_folder) textops::CreateFolders(directory);
  textops::SetRunDirectory(std::move(directory));
}

}  // namespace ui
