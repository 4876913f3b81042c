// The reading of Big5 and GB18030 on real texts, which Debian packages ship
// (scripts/install-deps.sh installs them for the tests): the manual pages of
// manpages-zh, the sayings of fortunes-zh and CPython's test texts of the
// Chinese code pages. The pages and sayings are UTF-8; glibc's iconv writes
// them in code page 950 and GBK.
#include <errno.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "textops/big5_evidence.h"
#include "textops/codepage.h"

namespace textops {
namespace {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

std::string ReadGzipFile(const std::filesystem::path& path) {
  std::string bytes;
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  char buffer[1 << 16];
  for (int got; (got = gzread(file, buffer, sizeof buffer)) > 0;) bytes.append(buffer, got);
  gzclose(file);
  return bytes;
}

// `utf8` in the code page `to`, or nothing when it has a character that the
// code page lacks.
std::optional<std::string> Encode(std::string_view utf8, const char* to) {
  iconv_t converter = iconv_open(to, "UTF-8");
  std::string out(4 * utf8.size(), '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t in_left = utf8.size();
  char* next = out.data();
  size_t out_left = out.size();
  const bool whole = iconv(converter, &in, &in_left, &next, &out_left) != static_cast<size_t>(-1);
  iconv_close(converter);
  if (!whole) return std::nullopt;
  out.resize(out.size() - out_left);
  return out;
}

bool ReadsAsBig5(std::string_view text) {
  TwoByteCounter counter;
  counter.Count(text);
  return ReadsAsBig5(counter.counts());
}

// The manual pages of a language, in UTF-8.
std::vector<std::string> ManualPages(std::string_view language) {
  std::vector<std::string> pages;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator("/usr/share/man/" + std::string(language))) {
    if (entry.is_regular_file()) pages.push_back(ReadGzipFile(entry.path()));
  }
  return pages;
}

// The pieces of `text` between the marks of a new paragraph: an empty line
// or a line that starts with a request.
std::vector<std::string_view> Paragraphs(std::string_view text) {
  std::vector<std::string_view> paragraphs;
  size_t start = 0;
  for (size_t at = 0; (at = text.find('\n', at)) != std::string_view::npos; ++at) {
    if (at + 1 < text.size() && (text[at + 1] == '\n' || text[at + 1] == '.')) {
      paragraphs.push_back(text.substr(start, at - start));
      start = at + 1;
    }
  }
  paragraphs.push_back(text.substr(start));
  return paragraphs;
}

// Reads every text of `utf8` that code page `to` holds, whole and, with
// `paragraphs`, paragraph by paragraph; returns how many it read whole.
template <typename Check>
int ReadEach(const std::vector<std::string>& utf8, const char* to, bool paragraphs, Check check) {
  int read = 0;
  for (const std::string& text : utf8) {
    const std::optional<std::string> encoded = Encode(text, to);
    if (!encoded) continue;
    ++read;
    check(*encoded, text);
    if (!paragraphs) continue;
    for (std::string_view paragraph : Paragraphs(text)) {
      if (const std::optional<std::string> piece = Encode(paragraph, to)) check(*piece, paragraph);
    }
  }
  return read;
}

void ExpectGb18030(std::string_view text, std::string_view utf8) {
  EXPECT_FALSE(ReadsAsBig5(text)) << utf8.substr(0, 300);
}

TEST(Big5EvidenceTextsTest, TraditionalManualPagesInBig5) {
  const int read = ReadEach(ManualPages("zh_TW"), "CP950", false,
                            [](std::string_view big5, std::string_view utf8) {
                              EXPECT_TRUE(ReadsAsBig5(big5)) << utf8.substr(0, 300);
                              EXPECT_EQ(Big5ToUtf8(big5), utf8);
                            });
  EXPECT_GE(read, 700);
}

TEST(Big5EvidenceTextsTest, ManualPagesInGbkStayGb18030) {
  EXPECT_GE(ReadEach(ManualPages("zh_CN"), "GBK", true, ExpectGb18030), 750);
  // Traditional characters written in GBK, which GBK can carry.
  EXPECT_GE(ReadEach(ManualPages("zh_TW"), "GBK", true, ExpectGb18030), 700);
}

TEST(Big5EvidenceTextsTest, SayingsInGbkStayGb18030) {
  std::vector<std::string> sayings;
  for (const char* name : {"chinese", "song100", "tang300"}) {
    const std::string file = ReadFile(std::string("/usr/share/games/fortunes/") + name + ".u8");
    for (size_t start = 0, end; start < file.size(); start = end + 3) {
      end = std::min(file.find("\n%\n", start), file.size());
      sayings.push_back(file.substr(start, end - start));
    }
  }
  EXPECT_GE(ReadEach(sayings, "GBK", false, ExpectGb18030), 4500);
}

TEST(Big5EvidenceTextsTest, CPythonTestTexts) {
  const std::filesystem::path folder = "/usr/lib/python3.11/test/cjkencodings";
  for (const char* name : {"big5", "big5hkscs"}) {
    const std::string big5 = ReadFile(folder / (std::string(name) + ".txt"));
    ASSERT_FALSE(big5.empty()) << name;
    EXPECT_EQ(Big5ToUtf8(big5), ReadFile(folder / (std::string(name) + "-utf8.txt"))) << name;
  }
  EXPECT_TRUE(ReadsAsBig5(ReadFile(folder / "big5.txt")));
  for (const char* name : {"gb2312", "gbk", "gb18030"}) {
    const std::string text = ReadFile(folder / (std::string(name) + ".txt"));
    ASSERT_FALSE(text.empty()) << name;
    EXPECT_FALSE(ReadsAsBig5(text)) << name;
  }
}

}  // namespace
}  // namespace textops
