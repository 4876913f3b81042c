// A job's progress on the window's taskbar button (ITaskbarList3).
#ifndef UI_WIN32_TASKBAR_PROGRESS_H_
#define UI_WIN32_TASKBAR_PROGRESS_H_

#include <windows.h>
//
#include <shobjidl.h>

namespace ui {

class TaskbarProgress {
 public:
  TaskbarProgress() = default;
  ~TaskbarProgress() { Release(); }
  TaskbarProgress(const TaskbarProgress&) = delete;
  TaskbarProgress& operator=(const TaskbarProgress&) = delete;

  // Shows `percent` on the taskbar button of `window`, or clears it for -1.
  // The taskbar's interface is made at the first call, when `com_ready`
  // (COM set up on the calling thread); without it nothing shows.
  void Show(HWND window, int percent, bool com_ready);

  // The first failure of a call that showed or cleared the progress; S_OK
  // (or another success) while none has failed.
  HRESULT result() const { return result_; }

  // Lets go of the taskbar's interface, which the next Show makes again.
  // REQUIRES: COM still set up on the thread, when it was at Show.
  void Release();

 private:
  ITaskbarList3* taskbar_ = nullptr;
  HRESULT result_ = S_OK;
};

}  // namespace ui

#endif  // UI_WIN32_TASKBAR_PROGRESS_H_
