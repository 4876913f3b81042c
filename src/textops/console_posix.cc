#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>

#include "textops/codepage.h"
#include "textops/console.h"

namespace textops {
namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// SIGINT and SIGTERM are blocked in every thread and taken by one thread of
// their own with sigwait(), where requesting a stop is safe (in a signal
// handler it would not be). SIGPIPE is ignored, so that a write into a pipe
// whose reader has gone fails instead of ending the program.
class PosixInterruptWatch : public InterruptWatch {
 public:
  explicit PosixInterruptWatch(std::stop_source stop) {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous_pipe_action_);
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGINT);
    sigaddset(&signals_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals_, &previous_);
    waiter_ = std::thread([this, stop]() mutable { TakeSignals(stop); });
  }

  ~PosixInterruptWatch() override {
    ending_ = true;
    pthread_kill(waiter_.native_handle(), SIGTERM);
    waiter_.join();
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    sigaction(SIGPIPE, &previous_pipe_action_, nullptr);
  }

 private:
  void TakeSignals(std::stop_source& stop) {
    int signal = 0;
    while (sigwait(&signals_, &signal) == 0 && !ending_) stop.request_stop();
  }

  sigset_t signals_;
  sigset_t previous_;
  struct sigaction previous_pipe_action_ = {};
  std::atomic<bool> ending_{false};
  std::thread waiter_;
};

}  // namespace

bool WriteConsoleLine(ConsoleStream stream, std::string_view text) {
  std::string line = TextToUtf8(text);
  line += '\n';
  return WriteAll(stream == ConsoleStream::kOutput ? STDOUT_FILENO : STDERR_FILENO, line);
}

std::unique_ptr<InterruptWatch> WatchInterrupts(std::stop_source stop) {
  return std::make_unique<PosixInterruptWatch>(std::move(stop));
}

}  // namespace textops
