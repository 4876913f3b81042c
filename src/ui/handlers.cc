#include "ui/handlers.h"

#include <exception>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "conversion/conversion_job.h"
#include "conversion/folder_job.h"
#include "textops/codepage.h"
#include "textops/files.h"
#include "textops/paths.h"
#include "ui/caption_marquee.h"
#include "ui/help_pages.h"

namespace ui {
namespace {

constexpr int kWaitMilliseconds = 333;

// A message of the program, written in UTF-8 here and held in the program's
// code page.
std::string Say(std::string_view utf8) { return textops::Utf8ToText(utf8); }

constexpr std::string_view kErrorTitle = "错误";
constexpr std::string_view kNoticeTitle = "提示";
constexpr std::string_view kChooseTxtFile = "请选择正确的txt文件。";
constexpr std::string_view kChooseFolder = "请选择正确的文件夹。";
constexpr std::string_view kFilePrompt = "请选择文件路径：";
constexpr std::string_view kFolderPrompt = "请选择文件夹路径：";

void Release(std::vector<std::string>& texts) {
  for (std::string& text : texts) std::string().swap(text);
  std::vector<std::string>().swap(texts);
}

// Why the file `path` cannot be converted: empty when it names an existing
// file whose extension is exactly ".txt".
std::string FileRefusal(textops::FileSystem& files, const std::string& path) {
  if (files.FileExists(path) && textops::HasTextFileExtension(path)) return std::string();
  return Say(kChooseTxtFile);
}

// A path chosen in a dialog with OK: shows it, and enables Start when
// `refusal` is empty; otherwise tells `refusal` and, once that box has been
// closed, disables Start.
void TakeChosenPath(Toolkit& toolkit, const std::string& path, const std::string& refusal) {
  toolkit.SetText(Control::kPathBox, path);
  if (refusal.empty()) {
    toolkit.SetEnabled(Control::kStartButton, true);
  } else {
    toolkit.ShowMessageBox(refusal, Say(kErrorTitle));
    toolkit.SetEnabled(Control::kStartButton, false);
  }
}

void TakeChosenFile(ProgramState& state, Toolkit& toolkit, const std::string& path) {
  TakeChosenPath(toolkit, path, FileRefusal(*state.files, path));
}

void TakeChosenFolder(ProgramState& state, Toolkit& toolkit, const std::string& path) {
  TakeChosenPath(toolkit, path, conversion::FolderRefusal(path, *state.files));
}

// Puts the notice label's text of the window definition back.
void RestoreNotice(Toolkit& toolkit) {
  toolkit.SetText(Control::kNoticeLabel,
                  Say(DefinitionOf(MainWindowDefinition(), Control::kNoticeLabel).text));
}

// The index of the mode list's item whose value is `value`; -1 for none.
int ItemWithValue(Toolkit& toolkit, int value) {
  for (int index = 0; toolkit.ItemValue(index) != -1; ++index) {
    if (toolkit.ItemValue(index) == value) return index;
  }
  return -1;
}

}  // namespace

ProgramState CreateProgramState() { return ProgramState{}; }

void ReleaseProgramState(ProgramState& state) {
  Release(state.help_pages);
  Release(state.caption_characters);
}

void InitializeWindow(ProgramState& state, Toolkit& toolkit) {
  state.mode = -1;
  state.marquee_position = 0;
  state.help_page_index = 1;
  toolkit.SetFileDialogKind(FileDialogKind::kOpenExistingFile);
  toolkit.SetFileDialogFolder(textops::RunDirectory());
  LoadHelpPages(state.help_pages);
  LoadCaptionCharacters(state.caption_characters);
}

void SelectMode(ProgramState& state, Toolkit& toolkit) {
  state.mode = toolkit.SelectedIndex();
  toolkit.SetEnabled(Control::kModeList, false);
  const int value = toolkit.ItemValue(state.mode);
  toolkit.SetText(Control::kPathBox, "");
  toolkit.SetEnabled(Control::kStartButton, false);
  toolkit.SetText(Control::kPromptLabel, Say(value == 0 ? kFilePrompt : kFolderPrompt));
  toolkit.WaitProcessingEvents(kWaitMilliseconds);
  toolkit.SetEnabled(Control::kModeList, true);
  toolkit.SetFocus(Control::kModeList);  // a keyboard user goes on from the list
}

void BrowseForFile(ProgramState& state, Toolkit& toolkit) {
  toolkit.SetEnabled(Control::kBrowseButton, false);
  RestoreNotice(toolkit);
  switch (state.mode) {
    case 0:
      if (toolkit.RunFileDialog()) {
        TakeChosenFile(state, toolkit, toolkit.FileDialogFileName());
      } else {
        toolkit.ShowMessageBox(Say(kChooseTxtFile), Say(kErrorTitle));
      }
      break;
    case 1:
      if (toolkit.RunFolderDialog()) {
        TakeChosenFolder(state, toolkit, toolkit.FolderDialogPath());
      } else {
        toolkit.ShowMessageBox(Say(kChooseFolder), Say(kErrorTitle));
      }
      break;
    default:  // -1: nothing picked yet
      toolkit.ShowMessageBox(Say("请选择正确的操作类型。"), Say(kErrorTitle));
      toolkit.SetFocus(Control::kModeList);
      break;
  }
  toolkit.WaitProcessingEvents(kWaitMilliseconds);
  toolkit.SetEnabled(Control::kBrowseButton, true);
}

void StartConversion(ProgramState& state, Toolkit& toolkit) {
  toolkit.SetEnabled(Control::kStartButton, false);
  toolkit.SetEnabled(Control::kModeList, false);
  toolkit.SetEnabled(Control::kBrowseButton, false);
  const bool folder = state.mode == 1;
  const std::string path = folder ? toolkit.FolderDialogPath() : toolkit.FileDialogFileName();
  conversion::JobProgress progress;
  conversion::JobSettings settings;
  settings.files = state.files;
  settings.progress = &progress;
  std::string message;
  bool converted = false;
  bool progress_shown = false;
  std::exception_ptr failure;  // memory running out, say: passed on to this thread
  toolkit.RunJobProcessingEvents(
      [&](std::stop_token stop) {
        settings.stop = std::move(stop);
        try {
          converted = folder ? conversion::ConvertTextFolder(path, message, settings)
                             : conversion::ConvertTextFile(path, message, settings);
        } catch (...) {
          failure = std::current_exception();
        }
      },
      progress,
      [&](int percent) {
        progress_shown = true;
        toolkit.SetText(Control::kNoticeLabel, Say("正在转换：" + std::to_string(percent) + "%"));
      });
  if (failure) std::rethrow_exception(failure);
  toolkit.SetEnabled(Control::kModeList, true);
  toolkit.SetEnabled(Control::kBrowseButton, true);
  if (converted) {
    toolkit.SetText(Control::kNoticeLabel, message);
    toolkit.ShowMessageBox(Say("操作成功。"), Say(kNoticeTitle));
  } else if (message.empty()) {
    // The job found nothing at the path: it has gone since Browse.
    toolkit.ShowMessageBox(Say(folder ? kChooseFolder : kChooseTxtFile), Say(kErrorTitle));
  } else {
    if (progress_shown) RestoreNotice(toolkit);
    toolkit.ShowMessageBox(message, Say(kErrorTitle));
  }
}

void TakeGivenPath(ProgramState& state, Toolkit& toolkit, const std::string& path) {
  if (!textops::FileExists(path)) {
    toolkit.ShowMessageBox(Say(kChooseTxtFile), Say(kErrorTitle));
    return;
  }
  const bool folder = textops::IsSameFolder(path, path);  // true for an existing folder only
  state.mode = ItemWithValue(toolkit, folder ? 1 : 0);
  toolkit.SelectItem(state.mode);
  toolkit.SetText(Control::kPromptLabel, Say(folder ? kFolderPrompt : kFilePrompt));
  RestoreNotice(toolkit);
  if (folder) {
    toolkit.HoldFolderDialogPath(path);
    TakeChosenFolder(state, toolkit, path);
  } else {
    toolkit.HoldFileDialogFileName(path);
    TakeChosenFile(state, toolkit, path);
  }
}

void ShowNextHelpPage(ProgramState& state, Toolkit& toolkit) {
  if (state.help_pages.empty()) return;  // only before InitializeWindow
  toolkit.SetText(Control::kHelpLabel, TurnHelpPage(state.help_pages, state.help_page_index));
  const int shown = state.help_page_index - 1;
  toolkit.SetDescription(Control::kHelpLabel,
                         HelpPageDescription(shown, static_cast<int>(state.help_pages.size())));
}

void AdvanceMarquee(ProgramState& state, Toolkit& toolkit) {
  // Where the desktop asks for less motion, the caption stands on its first
  // text, also when the desktop asked so only while it moved.
  const std::optional<std::string> caption =
      toolkit.MotionReduced() ? StillCaption(state.caption_characters, state.marquee_position)
                              : AdvanceCaption(state.caption_characters, state.marquee_position);
  if (caption) toolkit.SetCaption(*caption);
}

}  // namespace ui
