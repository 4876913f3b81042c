/*
 * Shows a job's percent on a window's taskbar button through ITaskbarList3, creating the interface
 * on the first Show and keeping the first failing HRESULT.
 */
#include "ui/win32_taskbar_progress.h"

namespace ui {

void TaskbarProgress::Release() {
  if (taskbar_ != nullptr) taskbar_->Release();
  taskbar_ = nullptr;
}

void TaskbarProgress::Show(HWND window, int percent, bool com_ready) {
  HRESULT result = S_OK;
  if (taskbar_ == nullptr) {
    result = com_ready ? CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                          IID_PPV_ARGS(&taskbar_))
                       : CO_E_NOTINITIALIZED;
    if (SUCCEEDED(result)) result = taskbar_->HrInit();
    // A failed HrInit drops the interface, so the next Show tries again.
    if (FAILED(result) && taskbar_ != nullptr) {
      taskbar_->Release();
      taskbar_ = nullptr;
    }
  }
  if (taskbar_ != nullptr) {
    result = percent < 0 ? taskbar_->SetProgressState(window, TBPF_NOPROGRESS)
                         : taskbar_->SetProgressValue(window, static_cast<ULONGLONG>(percent), 100);
  }
  // Once result_ holds a failure, later results no longer replace it.
  if (SUCCEEDED(result_)) result_ = result;
}

}  // namespace ui
