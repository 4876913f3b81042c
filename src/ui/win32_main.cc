// Start-up of the Windows program: the run directory, the Win32 toolkit,
// then the program (ui/program.h).
#include <windows.h>
//
#include <knownfolders.h>
#include <shlobj.h>

#include <string>

#include "textops/files.h"
#include "ui/program.h"
#include "ui/win32_toolkit.h"

namespace {

// The user's Documents folder (whatever its name in the user's language);
// empty when there is none.
std::string DocumentsFolder() {
  PWSTR documents = nullptr;
  std::string folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_CREATE, nullptr, &documents))) {
    folder = ui::FromWide(documents);
  }
  CoTaskMemFree(documents);
  return folder;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  // A portable program: it writes into its own folder, or into the Documents
  // folder's "Tabulon Forge" when it cannot (under "Program Files", say).
  ui::SetUpRunDirectory(textops::RunDirectory(), "", DocumentsFolder());
  ui::Win32Toolkit toolkit(instance);
  return ui::RunProgram(toolkit, ui::PathGivenAtStart(GetCommandLineW()));
}
