#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

#include "textops/codepage.h"
#include "textops/console.h"
#include "textops/console_testing.h"

namespace textops {
namespace {

bool WriteAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

bool WriteToConsole(HANDLE console, std::string_view text) {
  std::u16string line = TextToUtf16(text);
  line += u"\r\n";
  std::u16string_view rest = line;
  while (!rest.empty()) {
    DWORD written = 0;
    if (!WriteConsoleW(console, rest.data(), static_cast<DWORD>(rest.size()), &written, nullptr) ||
        written == 0) {
      return false;
    }
    rest.remove_prefix(written);
  }
  return true;
}

// The system calls the control handler on a thread of its own, where
// requesting a stop is safe.
std::mutex interrupt_mutex;
std::condition_variable watch_ended;  // interrupt_stop was reset
std::optional<std::stop_source> interrupt_stop;

// After these events Windows ends the program as soon as the handler returns,
// or at the latest about 5 s after the event.
bool EndsTheProgram(DWORD event) {
  return event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
}

BOOL WINAPI OnConsoleControl(DWORD event) {
  std::unique_lock lock(interrupt_mutex);
  if (!interrupt_stop) return FALSE;
  interrupt_stop->request_stop();
  // The run gets the time to wind down (its jobs remove their temporary
  // files), which ends with the watch.
  if (EndsTheProgram(event)) {
    watch_ended.wait_for(lock, std::chrono::seconds(4), [] { return !interrupt_stop; });
  }
  return TRUE;
}

class WindowsInterruptWatch : public InterruptWatch {
 public:
  explicit WindowsInterruptWatch(std::stop_source stop) {
    {
      std::lock_guard lock(interrupt_mutex);
      interrupt_stop = std::move(stop);
    }
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  }

  ~WindowsInterruptWatch() override {
    SetConsoleCtrlHandler(OnConsoleControl, FALSE);
    {
      std::lock_guard lock(interrupt_mutex);
      interrupt_stop.reset();
    }
    watch_ended.notify_all();
  }
};

}  // namespace

bool WriteConsoleLine(ConsoleStream stream, std::string_view text) {
  const HANDLE handle =
      GetStdHandle(stream == ConsoleStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return false;
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) return WriteToConsole(handle, text);
  std::string line = TextToUtf8(text);
  line += "\r\n";
  return WriteAll(handle, line);
}

std::unique_ptr<InterruptWatch> WatchInterrupts(std::stop_source stop) {
  return std::make_unique<WindowsInterruptWatch>(std::move(stop));
}

bool DeliverConsoleEventForTesting(unsigned long event) { return OnConsoleControl(event) != 0; }

}  // namespace textops
