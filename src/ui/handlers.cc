#include "ui/handlers.h"

#include <exception>
#include <stop_token>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "conversion/conversion_job.h"
#include "conversion/folder_job.h"
#include "conversion/restore_job.h"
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
constexpr std::string_view kChooseRuxFile = "请选择正确的rux文件。";
constexpr std::string_view kChooseFolder = "请选择正确的文件夹。";
constexpr std::string_view kFilePrompt = "请选择文件路径：";
constexpr std::string_view kFolderPrompt = "请选择文件夹路径：";
constexpr std::string_view kTemplatePrompt = "请选择模板文件路径：";

// The item values of the mode list.
constexpr int kSingleFile = 0;
constexpr int kFolder = 1;
constexpr int kRestore = 2;

// Why the file `path` cannot be taken: empty when it names an existing file
// whose extension `has_extension` accepts, else `refusal`.
std::string FileRefusal(textops::FileSystem& files, const std::string& path,
                        bool (*has_extension)(std::string_view), std::string_view refusal) {
  if (files.FileExists(path) && has_extension(path)) return std::string();
  return Say(refusal);
}

std::string TextFileRefusal(textops::FileSystem& files, const std::string& path) {
  return FileRefusal(files, path, textops::HasTextFileExtension, kChooseTxtFile);
}

std::string TemplateFileRefusal(textops::FileSystem& files, const std::string& path) {
  return FileRefusal(files, path, textops::HasTemplateFileExtension, kChooseRuxFile);
}

std::string FolderRefusal(textops::FileSystem& files, const std::string& path) {
  return conversion::FolderRefusal(path, files);
}

// What a mode asks for and does, by the item value of the mode list; rows in
// the order of the values.
struct Operation {
  int value;
  std::string_view prompt;
  // Browse cancelled, or what was chosen gone by the time Start is clicked.
  std::string_view choose;
  // Why `path` cannot be taken; empty when it can.
  std::string (*refusal)(textops::FileSystem& files, const std::string& path);
  // The job: true on success, with `message` as the jobs of the conversion
  // library set it.
  bool (*run)(std::string_view path, std::string& message, const conversion::JobSettings&);
  std::string_view progress;  // followed by the percentage
  // The open-file dialog's filter in the window definition; null for the
  // folder dialog.
  std::string_view WindowDefinition::*filter;
};

constexpr Operation kOperations[] = {
    {.value = kSingleFile,
     .prompt = kFilePrompt,
     .choose = kChooseTxtFile,
     .refusal = TextFileRefusal,
     .run = conversion::ConvertTextFile,
     .progress = "正在转换：",
     .filter = &WindowDefinition::dialog_filter},
    {.value = kFolder,
     .prompt = kFolderPrompt,
     .choose = kChooseFolder,
     .refusal = FolderRefusal,
     .run = conversion::ConvertTextFolder,
     .progress = "正在转换：",
     .filter = nullptr},
    {.value = kRestore,
     .prompt = kTemplatePrompt,
     .choose = kChooseRuxFile,
     .refusal = TemplateFileRefusal,
     .run = conversion::RestoreTemplateFile,
     .progress = "正在还原：",
     .filter = &WindowDefinition::template_dialog_filter},
};

// The operation of the item value `value`; the folder's for a value that
// the mode list does not hold.
const Operation& OperationOf(int value) {
  for (const Operation& operation : kOperations) {
    if (operation.value == value) return operation;
  }
  return kOperations[kFolder];
}

// The operation of the item picked last. REQUIRES: an item has been picked.
const Operation& OperationOfMode(const ProgramState& state, Toolkit& toolkit) {
  return OperationOf(toolkit.ItemValue(state.mode));
}

// Runs the dialog of `operation`; true for OK.
bool RunDialog(Toolkit& toolkit, const Operation& operation) {
  if (operation.filter == nullptr) return toolkit.RunFolderDialog();
  toolkit.SetFileDialogFilter(Say(MainWindowDefinition().*operation.filter));
  return toolkit.RunFileDialog();
}

// The path that the dialog of `operation` holds: the last one chosen with OK.
std::string ChosenPath(Toolkit& toolkit, const Operation& operation) {
  return operation.filter == nullptr ? toolkit.FolderDialogPath() : toolkit.FileDialogFileName();
}

// The operation that takes the existing or missing `path` given at start or
// dropped: a folder's, a template file's by its extension, else a text file's.
const Operation& OperationFor(const std::string& path) {
  if (textops::IsSameFolder(path, path)) return OperationOf(kFolder);  // an existing folder only
  return OperationOf(textops::HasTemplateFileExtension(path) ? kRestore : kSingleFile);
}

// A path chosen in the dialog of `operation` with OK: shows it, and enables
// Start when it can be taken; otherwise tells why and, once that box has been
// closed, disables Start.
void TakeChosenPath(ProgramState& state, Toolkit& toolkit, const std::string& path,
                    const Operation& operation) {
  toolkit.SetText(Control::kPathBox, path);
  const std::string refusal = operation.refusal(*state.files, path);
  if (refusal.empty()) {
    toolkit.SetEnabled(Control::kStartButton, true);
  } else {
    toolkit.ShowMessageBox(refusal, Say(kErrorTitle));
    toolkit.SetEnabled(Control::kStartButton, false);
  }
}

void Release(std::vector<std::string>& texts) {
  for (std::string& text : texts) std::string().swap(text);
  std::vector<std::string>().swap(texts);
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
  const Operation& operation = OperationOfMode(state, toolkit);
  toolkit.SetText(Control::kPathBox, "");
  toolkit.SetEnabled(Control::kStartButton, false);
  toolkit.SetText(Control::kPromptLabel, Say(operation.prompt));
  toolkit.WaitProcessingEvents(kWaitMilliseconds);
  toolkit.SetEnabled(Control::kModeList, true);
  toolkit.SetFocus(Control::kModeList);  // a keyboard user goes on from the list
}

void BrowseForFile(ProgramState& state, Toolkit& toolkit) {
  toolkit.SetEnabled(Control::kBrowseButton, false);
  RestoreNotice(toolkit);
  if (state.mode == -1) {  // nothing picked yet
    toolkit.ShowMessageBox(Say("请选择正确的操作类型。"), Say(kErrorTitle));
    toolkit.SetFocus(Control::kModeList);
  } else {
    const Operation& operation = OperationOfMode(state, toolkit);
    if (RunDialog(toolkit, operation)) {
      TakeChosenPath(state, toolkit, ChosenPath(toolkit, operation), operation);
    } else {
      toolkit.ShowMessageBox(Say(operation.choose), Say(kErrorTitle));
    }
  }
  toolkit.WaitProcessingEvents(kWaitMilliseconds);
  toolkit.SetEnabled(Control::kBrowseButton, true);
}

void StartConversion(ProgramState& state, Toolkit& toolkit) {
  toolkit.SetEnabled(Control::kStartButton, false);
  toolkit.SetEnabled(Control::kModeList, false);
  toolkit.SetEnabled(Control::kBrowseButton, false);
  const Operation& operation = OperationOfMode(state, toolkit);
  const std::string path = ChosenPath(toolkit, operation);
  conversion::JobProgress progress;
  conversion::JobSettings settings;
  settings.files = state.files;
  settings.progress = &progress;
  std::string message;
  bool done = false;
  bool progress_shown = false;
  std::exception_ptr failure;  // memory running out, say: passed on to this thread
  try {
    toolkit.RunJobProcessingEvents(
        [&](std::stop_token stop) {
          settings.stop = std::move(stop);
          try {
            done = operation.run(path, message, settings);
          } catch (...) {
            failure = std::current_exception();
          }
        },
        progress,
        [&](int percent) {
          progress_shown = true;
          toolkit.SetText(Control::kNoticeLabel,
                          Say(std::string(operation.progress) + std::to_string(percent) + "%"));
        });
  } catch (const std::system_error&) {
    // The system could not start the job's thread: this job fails, the window goes on.
    message = Say("系统资源不足，无法开始转换。");
  }
  if (failure) std::rethrow_exception(failure);
  toolkit.SetEnabled(Control::kModeList, true);
  toolkit.SetEnabled(Control::kBrowseButton, true);
  if (done) {
    toolkit.SetText(Control::kNoticeLabel, message);
    toolkit.ShowMessageBox(Say("操作成功。"), Say(kNoticeTitle));
  } else if (message.empty()) {
    // The job found nothing at the path: it has gone since Browse.
    toolkit.ShowMessageBox(Say(operation.choose), Say(kErrorTitle));
  } else {
    if (progress_shown) RestoreNotice(toolkit);
    toolkit.ShowMessageBox(message, Say(kErrorTitle));
  }
}

void TakeGivenPath(ProgramState& state, Toolkit& toolkit, const std::string& path) {
  const Operation& operation = OperationFor(path);
  if (!textops::FileExists(path)) {
    toolkit.ShowMessageBox(Say(operation.choose), Say(kErrorTitle));
    return;
  }
  state.mode = ItemWithValue(toolkit, operation.value);
  toolkit.SelectItem(state.mode);
  toolkit.SetText(Control::kPromptLabel, Say(operation.prompt));
  RestoreNotice(toolkit);
  if (operation.filter == nullptr) {
    toolkit.HoldFolderDialogPath(path);
  } else {
    toolkit.HoldFileDialogFileName(path);
  }
  TakeChosenPath(state, toolkit, path, operation);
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
