// The console's control events on Windows (under wine here): after closing
// the console, logoff and shutdown Windows ends the program as soon as the
// handler returns, so the handler first gives the run time to wind down.
#include <windows.h>
//
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stop_token>
#include <thread>

#include "textops/console.h"
#include "textops/console_testing.h"

namespace textops {
namespace {

TEST(ConsoleWindowsTest, EventsThatEndTheProgramWaitUntilTheRunHasWoundDown) {
  for (const DWORD event : {CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT}) {
    SCOPED_TRACE(event);
    std::stop_source stop;
    std::unique_ptr<InterruptWatch> watch = WatchInterrupts(stop);
    std::atomic<bool> wound_down = false;
    std::jthread run([&] {
      while (!stop.stop_requested()) std::this_thread::yield();
      // The jobs take a moment to end and remove their temporary files.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      wound_down = true;
      watch.reset();
    });
    EXPECT_TRUE(DeliverConsoleEventForTesting(event));
    EXPECT_TRUE(wound_down);
  }
}

}  // namespace
}  // namespace textops
