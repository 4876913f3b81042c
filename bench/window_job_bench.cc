// Times a conversion through the real window (the toolkit's job wait, with
// the window shown, its timer ticking and the progress shown) against the
// same job alone, and finds the longest gap between two timer events of the
// window while it converts. The times are the medians of RUNS runs of each,
// the gap the longest of all runs. For bench/window_job.sh.
// Usage: window_job_bench TEXT_FILE RUN_FOLDER RUNS
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "conversion/conversion_job.h"
#include "textops/codepage.h"
#include "textops/files.h"
#include "ui/window_definition.h"
#ifdef _WIN32
#include "ui/win32_toolkit.h"
#else
#include <QApplication>

#include "ui/qt_toolkit.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kLongestGapTarget = 0.300;  // seconds
constexpr double kSlowdownTarget = 1.05;

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// The processor time that the calling thread has used, in seconds.
double ThreadProcessorSeconds() {
  timespec time{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

// Converts `path` as the Start button does; the .rux goes into the run
// directory, from which the one of the run before is removed first.
bool Convert(const std::string& path, conversion::JobProgress* progress, std::stop_token stop) {
  conversion::JobSettings settings;
  settings.progress = progress;
  settings.stop = std::move(stop);
  std::string message;
  return conversion::ConvertTextFile(path, message, settings);
}

class Bench {
 public:
  Bench(ui::Toolkit& toolkit, std::string path) : toolkit_(toolkit), path_(std::move(path)) {
    ui::WindowEvents events;
    events.timer_ticked = [this] { ticks_.push_back(Clock::now()); };
    toolkit_.CreateMainWindow(ui::MainWindowDefinition(), std::move(events));
    toolkit_.ShowMainWindow();
    toolkit_.WaitProcessingEvents(1000);  // shown and settled
  }

  // The job alone, on this thread.
  Clock::duration TimeJob() {
    RemoveOutput();
    const Clock::time_point start = Clock::now();
    converted_ &= Convert(path_, nullptr, {});
    return Clock::now() - start;
  }

  // The job through the window; `longest_gap` grows to the longest gap
  // between two timer events that ends during the job.
  Clock::duration TimeThroughWindow(Clock::duration& longest_gap) {
    RemoveOutput();
    toolkit_.WaitProcessingEvents(500);  // the window catches up after the job alone
    ticks_.erase(ticks_.begin(), ticks_.end() - std::min<size_t>(ticks_.size(), 1));
    conversion::JobProgress progress;
    bool converted = false;
    const Clock::time_point start = Clock::now();
    const double processor_start = ThreadProcessorSeconds();
    toolkit_.RunJobProcessingEvents(
        [&](std::stop_token stop) { converted = Convert(path_, &progress, std::move(stop)); },
        progress,
        [this](int percent) {
          toolkit_.SetText(ui::Control::kNoticeLabel,
                           textops::Utf8ToText("正在转换：" + std::to_string(percent) + "%"));
        });
    const Clock::duration time = Clock::now() - start;
    busiest_window_ =
        std::max(busiest_window_, (ThreadProcessorSeconds() - processor_start) / Seconds(time));
    converted_ &= converted;
    for (size_t i = 1; i < ticks_.size(); ++i) {
      longest_gap = std::max(longest_gap, ticks_[i] - ticks_[i - 1]);
    }
    return time;
  }

  bool converted() const { return converted_; }

  // The largest share of a conversion's time that the window's thread was
  // busy: the window's own cost.
  double busiest_window() const { return busiest_window_; }

 private:
  void RemoveOutput() {
    const std::filesystem::path text(textops::TextToUtf8(path_));
    std::filesystem::remove(std::filesystem::path(textops::TextToUtf8(textops::RunDirectory())) /
                            text.filename().replace_extension(".rux"));
  }

  ui::Toolkit& toolkit_;
  const std::string path_;
  std::vector<Clock::time_point> ticks_;
  bool converted_ = true;
  double busiest_window_ = 0;
};

Clock::duration Median(std::vector<Clock::duration> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Prints `name` and the times of its runs, in seconds, on one line.
void PrintRuns(const char* name, const std::vector<Clock::duration>& times) {
  std::printf("%s:", name);
  for (const Clock::duration time : times) std::printf(" %.2f", Seconds(time));
  std::printf("\n");
}

int Run(ui::Toolkit& toolkit, char** argv) {
  Bench bench(toolkit, textops::Utf8ToText(argv[1]));
  const int runs = std::max(1, std::atoi(argv[3]));
  std::vector<Clock::duration> jobs;
  std::vector<Clock::duration> windows;
  Clock::duration longest_gap{};
  // Paired runs in turns, so that neither way always comes after the other.
  for (int run = 0; run < runs; ++run) {
    if (run % 2 == 0) jobs.push_back(bench.TimeJob());
    windows.push_back(bench.TimeThroughWindow(longest_gap));
    if (run % 2 == 1) jobs.push_back(bench.TimeJob());
  }
  const Clock::duration job = Median(jobs);
  const Clock::duration window = Median(windows);
  if (!bench.converted()) {
    std::fprintf(stderr, "window_job_bench: the conversion failed\n");
    return 2;
  }
  const double slowdown = Seconds(window) / Seconds(job);
  PrintRuns("job alone, runs", jobs);
  PrintRuns("through the window, runs", windows);
  std::printf(
      "job alone %.2f s, through the window %.2f s: %.3fx (target at most %.2fx); "
      "longest gap between two timer events %.0f ms (target at most %.0f ms); "
      "the window's thread busy at most %.1f%% of a conversion's time\n",
      Seconds(job), Seconds(window), slowdown, kSlowdownTarget, Seconds(longest_gap) * 1000,
      kLongestGapTarget * 1000, bench.busiest_window() * 100);
  return slowdown <= kSlowdownTarget && Seconds(longest_gap) <= kLongestGapTarget ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s TEXT_FILE RUN_FOLDER RUNS\n", argv[0]);
    return 2;
  }
  // Paths are UTF-8 on the command line and texts inside the program.
  textops::SetRunDirectory(textops::Utf8ToText(argv[2]));
#ifdef _WIN32
  ui::Win32Toolkit toolkit(GetModuleHandleW(nullptr));
  return Run(toolkit, argv);
#else
  QApplication application(argc, argv);
  ui::SetUpApplication(application);
  ui::QtToolkit toolkit;
  return Run(toolkit, argv);
#endif
}
