// The console converter's command line, a table of argument lists.
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cli {
namespace {

using Action = CommandLine::Action;

// One expected parse of an argument list. Each field a case leaves out keeps the value that a
// plain convert run with no options must yield, so a case names only what its arguments change.
struct Case {
  std::string name;
  std::vector<std::string> arguments = {};
  Action action = Action::kConvert;
  std::string output_folder = ".";
  int jobs = 4;  // the default given to the parser below
  bool quiet = false;
  // kAuto is expected both when no --encoding is given and when the last one given is "auto", as
  // the "--encoding auto" case shows.
  conversion::TextEncoding encoding = conversion::TextEncoding::kAuto;
  // The paths in the order given, with options and their values taken out; every argument after
  // "--" stays a path, even one that looks like an option.
  std::vector<std::string> paths = {};
};

// Every case is checked in one loop; SCOPED_TRACE adds the case's name to each failure, so the
// failing entry can be told apart from the rest.
TEST(CommandLineTest, ReadsOptionsAndPaths) {
  // The table also fixes precedence: a usage error anywhere wins over --help, --help wins over
  // --version and --list, and --list still needs at least one path.
  const std::vector<Case> cases = {
      {.name = "one path", .arguments = {"a.txt"}, .paths = {"a.txt"}},
      {.name = "paths in order", .arguments = {"b", "a.txt", "c"}, .paths = {"b", "a.txt", "c"}},
      {.name = "all options",
       .arguments = {"-o", "out", "-j", "2", "-q", "a.txt"},
       .output_folder = "out",
       .jobs = 2,
       .quiet = true,
       .paths = {"a.txt"}},
      {.name = "values joined to their option",
       .arguments = {"-oout", "-j8", "a.txt"},
       .output_folder = "out",
       .jobs = 8,
       .paths = {"a.txt"}},
      {.name = "options after paths",
       .arguments = {"a.txt", "-q", "b.txt", "-o", "out"},
       .output_folder = "out",
       .quiet = true,
       .paths = {"a.txt", "b.txt"}},
      {.name = "the last -o counts",
       .arguments = {"-o", "x", "-o", "y", "a.txt"},
       .output_folder = "y",
       .paths = {"a.txt"}},
      {.name = "a value that looks like an option",
       .arguments = {"-o", "-q", "a.txt"},
       .output_folder = "-q",
       .paths = {"a.txt"}},
      {.name = "paths after --",
       .arguments = {"--", "-q", "--help", "-"},
       .paths = {"-q", "--help", "-"}},
      {.name = "a lone dash is a path", .arguments = {"-"}, .paths = {"-"}},
      {.name = "--encoding big5",
       .arguments = {"--encoding", "big5", "a.txt"},
       .encoding = conversion::TextEncoding::kBig5,
       .paths = {"a.txt"}},
      {.name = "--encoding=utf-8, the last counts",
       .arguments = {"--encoding=gb18030", "a.txt", "--encoding=utf-8"},
       .encoding = conversion::TextEncoding::kUtf8,
       .paths = {"a.txt"}},
      {.name = "--encoding auto",
       .arguments = {"--encoding=big5", "--encoding", "auto", "a.txt"},
       .paths = {"a.txt"}},
      {.name = "--encoding gb18030",
       .arguments = {"--encoding", "gb18030", "a.txt"},
       .encoding = conversion::TextEncoding::kGb18030,
       .paths = {"a.txt"}},
      {.name = "Chinese path, GB18030 bytes kept",
       .arguments = {"\xB1\xCA\xBC\xC7.txt"},
       .paths = {"\xB1\xCA\xBC\xC7.txt"}},
      {.name = "help", .arguments = {"--help"}, .action = Action::kHelp},
      {.name = "help wins over paths and version",
       .arguments = {"a.txt", "--version", "--help"},
       .action = Action::kHelp,
       .paths = {"a.txt"}},
      {.name = "version", .arguments = {"--version"}, .action = Action::kVersion},
      {.name = "list",
       .arguments = {"a.rux", "--list"},
       .action = Action::kList,
       .paths = {"a.rux"}},
      {.name = "help wins over list",
       .arguments = {"--list", "--help", "a.rux"},
       .action = Action::kHelp,
       .paths = {"a.rux"}},
      {.name = "list without a path", .arguments = {"--list"}, .action = Action::kUsageError},
      {.name = "no argument", .arguments = {}, .action = Action::kUsageError},
      {.name = "options but no path",
       .arguments = {"-q", "-j", "2"},
       .action = Action::kUsageError},
      {.name = "unknown option", .arguments = {"-x", "a.txt"}, .action = Action::kUsageError},
      {.name = "unknown long option",
       .arguments = {"--quiet", "a.txt"},
       .action = Action::kUsageError},
      {.name = "-o without value", .arguments = {"a.txt", "-o"}, .action = Action::kUsageError},
      {.name = "-o with empty value",
       .arguments = {"-o", "", "a.txt"},
       .action = Action::kUsageError},
      {.name = "-j without value", .arguments = {"a.txt", "-j"}, .action = Action::kUsageError},
      {.name = "-j 0", .arguments = {"-j", "0", "a.txt"}, .action = Action::kUsageError},
      {.name = "-j negative", .arguments = {"-j", "-1", "a.txt"}, .action = Action::kUsageError},
      {.name = "-j not a number",
       .arguments = {"-j", "2x", "a.txt"},
       .action = Action::kUsageError},
      {.name = "--encoding without value",
       .arguments = {"a.txt", "--encoding"},
       .action = Action::kUsageError},
      {.name = "--encoding of another name",
       .arguments = {"--encoding=BIG5", "a.txt"},
       .action = Action::kUsageError},
      {.name = "--encoding= with empty value",
       .arguments = {"--encoding=", "a.txt"},
       .action = Action::kUsageError},
      {.name = "usage error wins over help",
       .arguments = {"--help", "-x"},
       .action = Action::kUsageError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The 4 is the default job count handed to the parser, which is why Case::jobs starts at 4;
    // only a case with -j expects another value.
    const CommandLine line = ParseCommandLine(c.arguments, 4);
    EXPECT_EQ(line.action, c.action);
    // For a usage error only a non-empty message is required, and the remaining fields are not
    // compared.
    if (c.action == Action::kUsageError) {
      EXPECT_FALSE(line.error.empty());
      continue;
    }
    EXPECT_EQ(line.output_folder, c.output_folder);
    EXPECT_EQ(line.jobs, c.jobs);
    EXPECT_EQ(line.quiet, c.quiet);
    EXPECT_EQ(line.encoding, c.encoding);
    // Vectors compare element by element, so the paths must match in count and in order.
    EXPECT_EQ(line.paths, c.paths);
  }
}

// An error message must quote the offending text itself: the unknown option, the value that is not
// a number, and the encoding name after "=".
TEST(CommandLineTest, UsageErrorNamesTheWrongArgument) {
  // The default job count of 1 plays no part in these checks; each call fails before it is used.
  EXPECT_NE(ParseCommandLine({"--frobnicate", "a.txt"}, 1).error.find("--frobnicate"),
            std::string::npos);
  EXPECT_NE(ParseCommandLine({"-j", "many", "a.txt"}, 1).error.find("many"), std::string::npos);
  EXPECT_NE(ParseCommandLine({"--encoding=cp950", "a.txt"}, 1).error.find("cp950"),
            std::string::npos);
}

}  // namespace
}  // namespace cli
