#include "ui/qt_dialogs.h"

#include <QFileDialog>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include "ui/file_filter.h"
#include "ui/qt_text.h"

namespace ui {
namespace {

// Sets `dialog` up as the window's common dialog at `place`: Qt's own
// dialog, so that it looks and behaves the same on every desktop, that gives
// a path as the user chose it, also when it names a symbolic link.
void SetUpCommonDialog(QFileDialog& dialog, const CommonDialogPlace& place) {
  dialog.setObjectName(FromUtf8(place.name));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::DontResolveSymlinks);
  dialog.setDirectory(place.folder);
}

// Runs `dialog` modally. OK gives true and sets `chosen` to the chosen path;
// cancel gives false and leaves it as it was.
bool RunCommonDialog(QFileDialog& dialog, std::string& chosen) {
  if (dialog.exec() != QDialog::Accepted) return false;
  const QStringList paths = dialog.selectedFiles();
  if (paths.isEmpty()) return false;
  chosen = FromQString(paths.first());
  return true;
}

}  // namespace

bool ExecFileDialog(const CommonDialogPlace& place, FileDialogKind kind, std::string_view filter,
                    std::string& file_name) {
  QFileDialog dialog(place.parent);
  SetUpCommonDialog(dialog, place);
  switch (kind) {
    case FileDialogKind::kOpenExistingFile:
      dialog.setAcceptMode(QFileDialog::AcceptOpen);
      dialog.setFileMode(QFileDialog::ExistingFile);
      break;
  }
  QStringList filters;
  for (const std::string& name_filter : NameFilters(filter)) {
    filters.append(FromUtf8(name_filter));
  }
  dialog.setNameFilters(filters);
  if (!filters.isEmpty()) dialog.selectNameFilter(filters.first());
  if (!file_name.empty()) dialog.selectFile(ToQString(file_name));
  return RunCommonDialog(dialog, file_name);
}

bool ExecFolderDialog(const CommonDialogPlace& place, std::string& folder_path) {
  QFileDialog dialog(place.parent);
  SetUpCommonDialog(dialog, place);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  if (!folder_path.empty()) dialog.selectFile(ToQString(folder_path));
  return RunCommonDialog(dialog, folder_path);
}

void ExecMessageBox(QWidget* parent, std::string_view text, std::string_view title) {
  QMessageBox box(parent);
  box.setIcon(QMessageBox::NoIcon);
  box.setWindowTitle(ToQString(title));
  box.setTextFormat(Qt::PlainText);
  box.setText(ToQString(text));
  QPushButton* ok = box.addButton(QMessageBox::Ok);
  ok->setIcon(QIcon());
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  box.exec();
}

}  // namespace ui
