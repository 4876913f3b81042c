/*
 * Parses the console converter's arguments in one pass. Options may stand among the paths, and
 * each option value is either attached or taken from the next argument. The first bad option or
 * value returns a usage error at once. The help, version and list flags are only recorded during
 * the pass and resolved after it.
 */
#include "cli/command_line.h"

#include <charconv>
#include <optional>
#include <string_view>
#include <utility>

#include "textops/codepage.h"

namespace cli {
namespace {

constexpr int kMostJobs = 1024;

// A positive number of jobs, or 0 when `text` is not one.
int ParseJobs(std::string_view text) {
  int jobs = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
  // from_chars must read the whole text, so "", "4x" and a number too large for int all fail; 0
  // and negatives fail too.
  if (error != std::errc() || end != text.data() + text.size() || jobs < 1) return 0;
  // Larger counts are capped, not refused: "2000" gives 1024.
  return jobs > kMostJobs ? kMostJobs : jobs;
}

// The encoding that `name` names, or nothing.
std::optional<conversion::TextEncoding> ParseEncoding(std::string_view name) {
  using conversion::TextEncoding;
  constexpr std::pair<std::string_view, TextEncoding> kNames[] = {
      {"auto", TextEncoding::kAuto},
      {"utf-8", TextEncoding::kUtf8},
      {"gb18030", TextEncoding::kGb18030},
      {"big5", TextEncoding::kBig5}};
  for (const auto& [known, encoding] : kNames) {
    if (name == known) return encoding;
  }
  return std::nullopt;
}

// `utf8` followed by `argument`, a text in the program's code page.
CommandLine UsageError(std::string_view utf8, std::string_view argument = {}) {
  CommandLine line;
  line.action = CommandLine::Action::kUsageError;
  line.error = textops::Utf8ToText(utf8);
  line.error += argument;
  return line;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments, int default_jobs) {
  CommandLine line;
  line.jobs = default_jobs;
  bool help = false;
  bool version = false;
  bool list = false;
  bool options_end = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone "-" counts as a path, as does every argument after "--".
    if (options_end || argument.size() < 2 || argument[0] != '-') {
      line.paths.push_back(argument);
    } else if (argument == "--") {
      options_end = true;
    } else if (argument == "--help") {
      help = true;
    } else if (argument == "--version") {
      version = true;
    } else if (argument == "--list") {
      list = true;
    } else if (argument == "-q") {
      line.quiet = true;
    } else if (argument == "--encoding" || argument.starts_with("--encoding=")) {
      // sizeof counts the terminating null, so this skips the 11 characters of "--encoding="; for
      // a bare "--encoding" the min leaves an empty value, and "--encoding=" with nothing after it
      // then fails in ParseEncoding.
      std::string value = argument.substr(std::min(argument.size(), sizeof "--encoding"));
      if (argument.size() == sizeof "--encoding" - 1) {
        if (i + 1 == arguments.size()) return UsageError("选项需要一个值：", argument);
        value = arguments[++i];
      }
      const std::optional<conversion::TextEncoding> encoding = ParseEncoding(value);
      if (!encoding) return UsageError("--encoding 只能是 auto、utf-8、gb18030 或 big5：", value);
      line.encoding = *encoding;
    } else if (argument.starts_with("-o") || argument.starts_with("-j")) {
      const std::string option = argument.substr(0, 2);
      std::string value = argument.substr(2);
      if (value.empty()) {
        if (i + 1 == arguments.size()) return UsageError("选项需要一个值：", option);
        // The next argument is taken as the value even when it begins with '-', so "-o -q" names a
        // folder "-q".
        value = arguments[++i];
      }
      if (option == "-o") {
        if (value.empty()) return UsageError("-o 的文件夹不能为空");
        line.output_folder = value;
      } else {
        line.jobs = ParseJobs(value);
        if (line.jobs == 0) return UsageError("-j 需要一个正整数：", value);
      }
    } else {
      return UsageError("未知的选项：", argument);
    }
  }
  // These checks run only after the whole pass, so a usage error anywhere beats --help; --list
  // without paths still gets the missing-path error.
  if (help) {
    line.action = CommandLine::Action::kHelp;
  } else if (version) {
    line.action = CommandLine::Action::kVersion;
  } else if (line.paths.empty()) {
    return UsageError("缺少要转换的 PATH");
  } else if (list) {
    line.action = CommandLine::Action::kList;
  }
  return line;
}

}  // namespace cli
