#include "cli/converter.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <set>
#include <thread>

#include "cli/command_line.h"
#include "conversion/conversion_job.h"
#include "conversion/folder_job.h"
#include "conversion/job_settings.h"
#include "conversion/restore_job.h"
#include "textops/codepage.h"
#include "textops/files.h"
#include "textops/paths.h"
#include "textops/processors.h"

#ifndef TABULON_VERSION
#error "TABULON_VERSION must name the program's version"
#endif

namespace cli {
namespace {

// A message of the program, written in UTF-8 here and held in the program's
// code page.
std::string Say(std::string_view utf8) { return textops::Utf8ToText(utf8); }

constexpr std::string_view kChooseTxtFile = "请选择正确的txt文件。";
constexpr std::string_view kChooseRuxFile = "请选择正确的rux文件。";
constexpr std::string_view kSaved = "文件已保存：";

constexpr std::string_view kUsage =
    "用法：tabulon-forge-convert [-o DIR] [-j N] [-q] [--encoding ENCODING] PATH...\n"
    "　或：tabulon-forge-convert --list [-j N] PATH...\n"
    "把每个 PATH 转换为 .rux 模板文件，与窗口程序写出的字节完全相同：\n"
    "PATH 为 .txt 文件时按“单文件”转换，为文件夹时按“文件夹”转换；\n"
    "PATH 为 .rux 文件时按“模板还原”还原为 txt 文件（只有一个同名子模板时）\n"
    "或以模板命名的文件夹，已有的文件不会被覆盖（重名时写入“名称 (2).txt”）。\n"
    "\n"
    "选项：\n"
    "  -o DIR     把 .rux 文件和还原的文件写入文件夹 DIR（默认：当前文件夹）\n"
    "  -j N       最多同时转换 N 个 PATH（默认：处理器的个数）\n"
    "  -q         不输出转换成功的行\n"
    "  --encoding ENCODING\n"
    "             没有字节顺序标记的文本的编码：auto（默认，自动判断）、\n"
    "             utf-8、gb18030 或 big5（繁体中文，代码页 950）\n"
    "  --list     不写任何文件，只列出每个 .rux 文件的模板名，\n"
    "             再逐行列出每个子模板的名称和条目数（以制表符分隔）\n"
    "  --help     显示此帮助并退出\n"
    "  --version  显示版本并退出\n"
    "\n"
    "每个转换成功的 PATH 在标准输出上占一行：它的 .rux 文件（或还原的文件、文件夹）的路径；\n"
    "每个失败的 PATH 在标准错误上占一行：PATH 和失败的原因。\n"
    "两个 PATH 的 .rux 文件同名时，后一个不转换，已写的文件不会被覆盖。\n"
    "按 Ctrl+C 停止转换：已有的文件保持原样，不留临时文件。\n"
    "\n"
    "退出状态：0 全部转换成功，1 有 PATH 转换失败，2 命令行有误。";

enum class InputKind { kFile, kFolder, kTemplate, kRefused };

// A PATH of the command line, and what the run does with it.
struct Input {
  std::string path;
  InputKind kind = InputKind::kRefused;
  std::string output;   // the .rux file's path, for a file or a folder
  std::string refusal;  // why it is refused, a text in the program's code page
};

// What became of one PATH: its lines, on standard output when it succeeded,
// else on standard error.
struct Outcome {
  bool succeeded = false;
  std::vector<std::string> lines;
};

bool IsFolder(const std::string& path) {
  // IsSameFolder holds only for an existing folder; the empty path names "/".
  return !path.empty() && textops::IsSameFolder(path, path);
}

bool IsSeparator(char c) {
#ifdef _WIN32
  return c == '\\' || c == '/';
#else
  return c == '/';
#endif
}

// `folder` without trailing separators, as JobSettings wants it; a root folder
// ("/", "C:\") keeps its separator, which JoinPath then does not double.
std::string WithoutTrailingSeparators(std::string folder) {
  while (folder.size() > 1 && IsSeparator(folder.back()) && folder[folder.size() - 2] != ':') {
    folder.pop_back();
  }
  return folder;
}

// Output paths in the order of the file system: two that it takes for one
// file (on Windows, names that differ only in case) are one element.
struct FileNameOrder {
  bool operator()(const std::string& a, const std::string& b) const {
    return textops::CompareFileNames(a, b) < 0;
  }
};

bool IsTemplateFile(const std::string& path, textops::FileSystem& files) {
  return !IsFolder(path) && files.FileExists(path) && textops::HasTemplateFileExtension(path);
}

// Decides, in the order of the PATHs, what each one is and where it goes,
// refusing what the window's Browse would refuse and a second claim on an
// output name. (A restore never claims a name: it never overwrites.)
std::vector<Input> PlanInputs(const std::vector<std::string>& paths,
                              const std::string& output_folder, textops::FileSystem& files) {
  std::vector<Input> inputs;
  inputs.reserve(paths.size());
  std::set<std::string, FileNameOrder> claimed;
  for (const std::string& path : paths) {
    Input input;
    input.path = path;
    std::string name;
    if (IsFolder(path)) {
      input.refusal = conversion::FolderRefusal(path, files);
      if (input.refusal.empty()) {
        input.kind = InputKind::kFolder;
        name = textops::FolderName(path);  // as the folder job names its file
      }
    } else if (IsTemplateFile(path, files)) {
      input.kind = InputKind::kTemplate;
    } else if (textops::HasTemplateFileExtension(path)) {
      input.refusal = Say(kChooseRuxFile);
    } else if (files.FileExists(path) && textops::HasTextFileExtension(path)) {
      input.kind = InputKind::kFile;
      name = textops::FileNameWithoutExtension(path);
    } else {
      input.refusal = Say(kChooseTxtFile);
    }
    if (input.kind == InputKind::kFile || input.kind == InputKind::kFolder) {
      input.output = textops::JoinPath(output_folder, name + ".rux");
      if (!claimed.insert(input.output).second) {
        input.kind = InputKind::kRefused;
        input.refusal = Say("与前面的 PATH 写同一个文件，未转换：") + input.output;
      }
    }
    inputs.push_back(std::move(input));
  }
  return inputs;
}

// The PATHs of --list: each a template file, or refused.
std::vector<Input> PlanListing(const std::vector<std::string>& paths, textops::FileSystem& files) {
  std::vector<Input> inputs;
  inputs.reserve(paths.size());
  for (const std::string& path : paths) {
    Input input;
    input.path = path;
    if (IsTemplateFile(path, files)) {
      input.kind = InputKind::kTemplate;
    } else {
      input.refusal = Say(kChooseRuxFile);
    }
    inputs.push_back(std::move(input));
  }
  return inputs;
}

Outcome Complaint(std::string_view path, std::string_view message) {
  std::string line(kProgramName);
  line += ": ";
  line += path;
  line += ": ";
  line += message;
  return {false, {std::move(line)}};
}

// The complaint for a job of `input` that failed with `message`; an empty
// message says that the PATH went away since it was planned.
Outcome Failure(const Input& input, const std::string& message) {
  if (!message.empty()) return Complaint(input.path, message);
  return Complaint(input.path,
                   Say(input.kind == InputKind::kTemplate ? kChooseRuxFile : kChooseTxtFile));
}

Outcome Convert(const Input& input, const conversion::JobSettings& settings) {
  if (input.kind == InputKind::kRefused) return Complaint(input.path, input.refusal);
  std::string message;
  switch (input.kind) {
    case InputKind::kFile:
      if (conversion::ConvertTextFile(input.path, message, settings)) return {true, {input.output}};
      break;
    case InputKind::kFolder:
      if (conversion::ConvertTextFolder(input.path, message, settings)) {
        return {true, {input.output}};
      }
      break;
    case InputKind::kTemplate:
      // The job tells the path of the file or folder that it wrote.
      if (conversion::RestoreTemplateFile(input.path, message, settings)) {
        return {true, {message.substr(Say(kSaved).size())}};
      }
      break;
    case InputKind::kRefused:
      break;
  }
  return Failure(input, message);
}

// `title` on one line: a tab or a line break in it becomes a space, so that
// each entry of a listing keeps to its line and its one tab.
std::string OnOneLine(std::string title) {
  std::replace_if(
      title.begin(), title.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
  return title;
}

Outcome List(const Input& input, const conversion::JobSettings& settings) {
  if (input.kind == InputKind::kRefused) return Complaint(input.path, input.refusal);
  conversion::TemplateSummary summary;
  std::string message;
  if (!conversion::ListTemplateFile(input.path, summary, message, settings)) {
    return Failure(input, message);
  }
  Outcome outcome{true, {OnOneLine(summary.title)}};
  outcome.lines.reserve(summary.entries.size() + 1);
  for (const conversion::TemplateEntrySummary& entry : summary.entries) {
    outcome.lines.push_back(OnOneLine(entry.title) + '\t' + std::to_string(entry.lines));
  }
  return outcome;
}

// The outcome of an input that no thread could be started for.
Outcome FailWithoutThread(const Input& input) {
  return Complaint(input.path, input.kind == InputKind::kRefused
                                   ? input.refusal
                                   : Say("系统资源不足，无法开始转换。"));
}

using Job = Outcome (*)(const Input&, const conversion::JobSettings&);

// Runs `job` over `inputs` on up to `jobs` threads, and prints each outcome
// in the order of the inputs as soon as it and those before it are known
// (with -q, `quiet`, no lines of success). Returns true when every input
// succeeded.
bool RunAll(Job job, const std::vector<Input>& inputs, int jobs, bool quiet,
            const conversion::JobSettings& settings, Printer& printer) {
  std::vector<Outcome> outcomes(inputs.size());
  std::vector<bool> finished(inputs.size(), false);
  std::mutex mutex;
  std::condition_variable changed;
  std::atomic<size_t> next{0};
  const auto convert_until_none_is_left = [&] {
    for (size_t i = next++; i < inputs.size(); i = next++) {
      Outcome outcome = job(inputs[i], settings);
      std::lock_guard lock(mutex);
      outcomes[i] = std::move(outcome);
      finished[i] = true;
      changed.notify_all();
    }
  };
  const size_t thread_count = std::min(inputs.size(), static_cast<size_t>(jobs));
  std::vector<std::jthread> threads;
  threads.reserve(thread_count);
  for (size_t i = 0; i < thread_count; ++i) {
    // The threads that did start take every input between them.
    std::jthread thread = settings.start_thread(convert_until_none_is_left);
    if (!thread.joinable()) break;
    threads.push_back(std::move(thread));
  }
  if (threads.empty()) {
    for (size_t i = 0; i < inputs.size(); ++i) {
      outcomes[i] = FailWithoutThread(inputs[i]);
      finished[i] = true;
    }
  }

  bool all_succeeded = true;
  for (size_t i = 0; i < inputs.size(); ++i) {
    Outcome outcome;
    {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return finished[i]; });
      outcome = std::move(outcomes[i]);
    }
    all_succeeded = all_succeeded && outcome.succeeded;
    for (const std::string& line : outcome.lines) {
      if (!outcome.succeeded) {
        printer.PrintError(line);
      } else if (!quiet) {
        printer.PrintOutput(line);
      }
    }
  }
  return all_succeeded;
}

// Prints each line of `text` as a line of its own, so that every line gets the
// platform's line end.
void PrintLines(std::string_view text, Printer& printer) {
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    printer.PrintOutput(text.substr(start, end - start));
    start = end + 1;
  }
}

int DefaultJobs() {
  const unsigned processors = std::thread::hardware_concurrency();
  return processors == 0 ? 1 : static_cast<int>(processors);
}

}  // namespace

int RunConverter(const std::vector<std::string>& arguments, Printer& printer, std::stop_token stop,
                 textops::FileSystem& files, const conversion::ThreadStarter& start_thread) {
  const CommandLine command_line = ParseCommandLine(arguments, DefaultJobs());
  switch (command_line.action) {
    case CommandLine::Action::kHelp:
      PrintLines(Say(kUsage), printer);
      return 0;
    case CommandLine::Action::kVersion:
      printer.PrintOutput(std::string(kProgramName) + " " + TABULON_VERSION);
      return 0;
    case CommandLine::Action::kUsageError:
      printer.PrintError(std::string(kProgramName) + ": " + command_line.error);
      printer.PrintError(Say("用“tabulon-forge-convert --help”查看用法。"));
      return 2;
    case CommandLine::Action::kConvert:
    case CommandLine::Action::kList:
      break;
  }
  const bool list = command_line.action == CommandLine::Action::kList;
  conversion::JobSettings settings;
  settings.output_folder = WithoutTrailingSeparators(command_line.output_folder);
  settings.stop = std::move(stop);
  settings.files = &files;
  settings.encoding = command_line.encoding;
  settings.start_thread = start_thread;
  const std::vector<Input> inputs =
      list ? PlanListing(command_line.paths, files)
           : PlanInputs(command_line.paths, settings.output_folder, files);
  // The jobs that run at once share the processors for their decoding.
  const size_t side_by_side =
      std::clamp<size_t>(inputs.size(), 1, static_cast<size_t>(command_line.jobs));
  settings.workers = std::max(1u, textops::ProcessorCount() / static_cast<unsigned>(side_by_side));
  // A listing is what --list asks for: -q keeps back only lines of success.
  return RunAll(list ? List : Convert, inputs, command_line.jobs, command_line.quiet && !list,
                settings, printer)
             ? 0
             : 1;
}

}  // namespace cli
