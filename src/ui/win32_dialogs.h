// The window's common dialogs on Windows: the one that chooses a text file
// and the one that chooses a folder. Each runs modally over `owner` until
// the user closes it; paths are in the program's code page.
#ifndef UI_WIN32_DIALOGS_H_
#define UI_WIN32_DIALOGS_H_

#include <windows.h>

#include <string>
#include <string_view>

#include "ui/toolkit.h"

namespace ui {

// Runs the open-file dialog for a file of `kind`, starting in `folder` (when
// not empty), offering the filter "description|pattern|..." (UTF-8), with
// `file_name` filled in. OK gives true and sets `file_name` to the chosen
// path; cancel gives false and leaves it as it was.
bool ExecFileDialog(HWND owner, const std::wstring& folder, FileDialogKind kind,
                    std::string_view filter, std::string& file_name);

// Runs the dialog that chooses a folder: the folder `folder_path` selected in
// its parent when it is not empty, else starting in `folder` (when not
// empty). OK gives true and sets `folder_path`; cancel, or a dialog that
// cannot be made, gives false and leaves it as it was.
// REQUIRES: COM set up on the calling thread.
bool ExecFolderDialog(HWND owner, const std::wstring& folder, std::string& folder_path);

}  // namespace ui

#endif  // UI_WIN32_DIALOGS_H_
