/*
 * Runs the two Windows common dialogs, one for choosing a file and one for choosing a folder,
 * converting paths between the program's code page and UTF-16 at each end. ExecFileDialog builds a
 * filter ended by two zeros and a large buffer preloaded with the held file name, then calls
 * GetOpenFileNameW. ExecFolderDialog drives IFileOpenDialog through COM, starting at the held
 * folder or else at `folder`. Each writes its out-parameter only when the user confirms with OK.
 */
#include "ui/win32_dialogs.h"

#include <commdlg.h>
#include <shobjidl.h>

#include <algorithm>
#include <vector>

#include "ui/win32_text.h"

namespace ui {
namespace {

// The open-file dialog's filter: "description|pattern|..." with each "|"
// turned into a zero character, ended by two of them.
std::wstring DialogFilter(std::string_view filter) {
  std::wstring wide = Utf8ToWide(filter);
  for (wchar_t& c : wide) {
    if (c == L'|') c = L'\0';
  }
  // For example, "Text|*.txt" becomes L"Text\0*.txt\0\0", so the list ends with an empty entry.
  wide.append(2, L'\0');
  return wide;
}

}  // namespace

bool ExecFileDialog(HWND owner, const std::wstring& folder, FileDialogKind kind,
                    std::string_view filter, std::string& file_name) {
  const std::wstring filters = DialogFilter(filter);
  // Room for a long path; the held file name is offered again.
  std::vector<wchar_t> file(32768, L'\0');
  const std::wstring held = ToWide(file_name);
  // Only the held name's characters are copied; the zeros after it end the string for the dialog.
  std::copy(held.begin(), held.end(), file.begin());
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filters.c_str();
  // 1 selects the first description|pattern pair.
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  // An empty folder passes null, so Windows picks the starting folder itself.
  dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  switch (kind) {
    case FileDialogKind::kOpenExistingFile:
      dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                     OFN_NOCHANGEDIR | OFN_ENABLESIZING;
      break;
  }
  // Cancel or failure returns here, before `file_name` is touched.
  if (!GetOpenFileNameW(&dialog)) return false;
  file_name = FromWide(file.data());
  return true;
}

bool ExecFolderDialog(HWND owner, const std::wstring& folder, std::string& folder_path) {
  IFileOpenDialog* dialog = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(&dialog)))) {
    return false;
  }
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  // Keeps the dialog's own options and adds folder picking, limited to folders on the file system
  // that exist.
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
  // The last folder chosen, selected in its parent folder; before the first,
  // `folder`.
  IShellItem* held = nullptr;
  // The held folder is opened at its parent with its own name filled in, so it shows as selected.
  if (!folder_path.empty() && SUCCEEDED(SHCreateItemFromParsingName(
                                  ToWide(folder_path).c_str(), nullptr, IID_PPV_ARGS(&held)))) {
    IShellItem* parent = nullptr;
    if (SUCCEEDED(held->GetParent(&parent))) {
      dialog->SetFolder(parent);
      parent->Release();
    }
    PWSTR name = nullptr;
    if (SUCCEEDED(held->GetDisplayName(SIGDN_PARENTRELATIVEPARSING, &name))) {
      dialog->SetFileName(name);
    }
    // CoTaskMemFree ignores null, so this runs whether or not GetDisplayName succeeded.
    CoTaskMemFree(name);
    held->Release();
  } else if (IShellItem* start = nullptr;
             !folder.empty() && SUCCEEDED(SHCreateItemFromParsingName(folder.c_str(), nullptr,
                                                                      IID_PPV_ARGS(&start)))) {
    dialog->SetFolder(start);
    start->Release();
  }
  bool chosen = false;
  IShellItem* result = nullptr;
  if (SUCCEEDED(dialog->Show(owner)) && SUCCEEDED(dialog->GetResult(&result))) {
    PWSTR path = nullptr;
    if (SUCCEEDED(result->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
      folder_path = FromWide(path);
      chosen = true;
    }
    CoTaskMemFree(path);
    result->Release();
  }
  dialog->Release();
  return chosen;
}

}  // namespace ui
