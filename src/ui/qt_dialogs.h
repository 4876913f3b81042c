// The window's modal boxes in Qt: the common dialogs that choose a text file
// or a folder, and the message box. Each runs modally over `parent` until
// the user closes it.
#ifndef UI_QT_DIALOGS_H_
#define UI_QT_DIALOGS_H_

#include <QString>
#include <string>
#include <string_view>

#include "ui/toolkit.h"

class QWidget;

namespace ui {

// Where a common dialog opens: over `parent`, named `name` (UTF-8, its
// object name), showing `folder` first.
struct CommonDialogPlace {
  QWidget* parent = nullptr;
  std::string_view name;
  QString folder;
};

// Runs the dialog that chooses a file of `kind`, offering the name filters
// of `filter` (file_filter.h), with `file_name` selected when it is not
// empty. OK gives true and sets `file_name` to the chosen path; cancel gives
// false and leaves it as it was. Paths are in the program's code page.
bool ExecFileDialog(const CommonDialogPlace& place, FileDialogKind kind, std::string_view filter,
                    std::string& file_name);

// The same for the dialog that chooses a folder, with `folder_path`.
bool ExecFolderDialog(const CommonDialogPlace& place, std::string& folder_path);

// Shows `text` in a message box titled `title` (both in the program's code
// page), with no icon and one OK button, which Enter and Esc press.
void ExecMessageBox(QWidget* parent, std::string_view text, std::string_view title);

}  // namespace ui

#endif  // UI_QT_DIALOGS_H_
