// How the conversion starts its threads: through a function that a caller
// may replace, so that tests can see what a run does when the system cannot
// start one (too many threads, too little memory).
#ifndef CONVERSION_THREAD_STARTER_H_
#define CONVERSION_THREAD_STARTER_H_

#include <functional>
#include <system_error>
#include <thread>
#include <utility>

namespace conversion {

// Starts `work` on a thread of its own. Returns a thread that is not
// joinable when none could be started.
using ThreadStarter = std::function<std::jthread(std::function<void()> work)>;

// The system's threads.
inline std::jthread StartThread(std::function<void()> work) {
  try {
    return std::jthread(std::move(work));
  } catch (const std::system_error&) {
    return {};
  }
}

}  // namespace conversion

#endif  // CONVERSION_THREAD_STARTER_H_
