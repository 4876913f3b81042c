// Start-up of the Windows program: the Win32 toolkit, then the program
// (ui/program.h).
#include <windows.h>

#include "ui/program.h"
#include "ui/win32_toolkit.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  ui::Win32Toolkit toolkit(instance);
  return ui::RunProgram(toolkit);
}
