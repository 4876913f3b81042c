// Property test of the conversion job: many generated text files, in every
// encoding the program reads, go through ConvertTextFile, and each template
// file is read back with a real XML parser. The generator knows the text that
// each file holds, so the expected lines never come from the program's own
// decoder. Fixed seeds keep every run the same; a failure names its seed.
// With TABULON_PROPERTY_INPUTS set to a folder, the test also writes every
// input that it generates there (see InputExport), for
// scripts/compare-windows-output.sh.
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "conversion/base64.h"
#include "conversion/conversion_job.h"
#include "conversion/folder_job.h"
#include "conversion/restore_job.h"
#include "reference_document.h"
#include "support/memory_file.h"
#include "support/memory_file_system.h"
#include "support/temp_dir.h"
#include "template_oracle.h"
#include "textops/codepage.h"
#include "textops/files.h"
#include "textops/paths.h"
#include "textops/text.h"

namespace {

using testing_support::DecodeUtf8;
using testing_support::EncodeUtf8;
using testing_support::ExpectedLines;
using testing_support::TemplateContent;
using testing_support::TemplateEntry;

constexpr std::uint64_t kCasesPerEncoding = 60;
constexpr std::uint64_t kRandomByteCases = 200;
constexpr std::uint64_t kFolderCases = 60;

class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}
  std::size_t Below(std::size_t n) { return engine_() % n; }
  bool Percent(std::size_t percent) { return Below(100) < percent; }
  char32_t Between(char32_t first, char32_t last) {
    return first + static_cast<char32_t>(Below(last - first + 1));
  }

 private:
  std::mt19937_64 engine_;
};

// Returns `utf8` in the encoding `to`, through iconv.
std::string ThroughIconv(std::string_view utf8, const char* to) {
  iconv_t converter = iconv_open(to, "UTF-8");
  std::string out(utf8.size() * 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t in_left = utf8.size();
  char* next = out.data();
  std::size_t out_left = out.size();
  const bool converted = iconv(converter, &in, &in_left, &next, &out_left) != std::size_t(-1);
  iconv_close(converter);
  EXPECT_TRUE(converted) << "iconv cannot write this text as " << to;
  out.resize(out.size() - out_left);
  return out;
}

std::string ToGb18030(std::string_view utf8) { return ThroughIconv(utf8, "GB18030"); }

// Which characters a generated text draws from.
enum class Repertoire {
  kUnicode,  // all of Unicode but surrogates
  kGb18030,  // characters that GB18030 maps one to one
  kMarkup,   // heavy on XML markup
  kBig5,     // characters that Big5 holds
};

// ASCII, controls and markup, and Chinese characters that Big5 holds: common
// ones of code page 950 and Hong Kong ones of Big5-HKSCS (佢 is CA 5C, a
// trail in ASCII).
char32_t RandomBig5Character(Random& random) {
  static constexpr std::u32string_view kChinese =
      U"在台北開會討新的軟設計我們今天論體，。佢哋嘢喺冇";
  switch (random.Below(4)) {
    case 0:
      return random.Between(0x20, 0x7E);
    case 1:
      if (const char32_t c = random.Between(0x01, 0x1F); c != U'\n') return c;
      return U"<>&"[random.Below(3)];
    default:
      return kChinese[random.Below(kChinese.size())];
  }
}

char32_t RandomCharacter(Random& random, Repertoire repertoire) {
  if (repertoire == Repertoire::kBig5) return RandomBig5Character(random);
  switch (random.Below(10)) {
    case 0:
    case 1:
    case 2:
      return random.Between(0x20, 0x7E);
    case 3:
      return random.Between(0x4E00, 0x9FA5);  // CJK ideographs
    case 4:
      return random.Between(0xA0, 0x3FF);  // Latin and Greek
    case 5:
      return U"<>&\"'"[random.Below(5)];
    case 6:  // DEL, C1 controls, C0 controls but LF
      if (random.Percent(30)) return random.Between(0x7F, 0x9F);
      if (const char32_t c = random.Between(0x01, 0x1F); c != U'\n') return c;
      return U'\r';
    case 7:
      return U"\uFFFD\uFFFE\uFFFF\uFEFF"[random.Below(4)];
    case 8:
      return random.Between(0x1F600, 0x1F64F);  // emoji, outside the BMP
    default:
      if (repertoire == Repertoire::kGb18030) return random.Between(0x3041, 0x3096);  // kana
      return random.Percent(50) ? random.Between(0xE000, 0xF8FF)                      // private use
                                : random.Between(0x10000, 0x10FFFF);  // any supplementary
  }
}

std::u32string RandomLine(Random& random, Repertoire repertoire) {
  static constexpr std::u32string_view kMarkup[] = {U"</content>",
                                                    U"<content>",
                                                    U"</entry>",
                                                    U"]]>",
                                                    U"<![CDATA[",
                                                    U"&amp;",
                                                    U"&#13;",
                                                    U"&lt;",
                                                    U"<!--",
                                                    U"-->",
                                                    U"<?xml version=\"1.0\"?>"};
  std::u32string line;
  for (std::size_t length = random.Below(40); line.size() < length;) {
    if (repertoire == Repertoire::kMarkup && random.Percent(30)) {
      line += kMarkup[random.Below(std::size(kMarkup))];
    } else {
      line += RandomCharacter(random, repertoire);
    }
  }
  return line;
}

// Returns a text of up to 24 lines, some empty, ended by CR LF, by LF or by
// both, with or without a line end at the very end, now and then with a NUL.
std::u32string RandomText(Random& random, Repertoire repertoire) {
  const std::size_t line_count = random.Below(25);
  const std::size_t line_ends = random.Below(3);  // 0: CR LF, 1: LF, 2: both
  std::u32string text;
  for (std::size_t i = 0; i < line_count; ++i) {
    if (!random.Percent(20)) text += RandomLine(random, repertoire);
    if (i + 1 == line_count && random.Percent(50)) break;
    const bool cr_lf = line_ends == 0 || (line_ends == 2 && random.Percent(50));
    text += cr_lf ? U"\r\n" : U"\n";
  }
  if (random.Percent(10)) text.insert(random.Below(text.size() + 1), 1, U'\0');
  // A leading U+FEFF would be taken for a byte-order mark.
  if (!text.empty() && text[0] == 0xFEFF) text[0] = U'x';
  return text;
}

// A text file and the text that it holds.
struct Sample {
  std::string bytes;
  std::u32string text;
};

Sample AsUtf8(Random&, std::u32string text) { return {EncodeUtf8(text), text}; }

Sample AsUtf8WithBom(Random&, std::u32string text) {
  return {"\xEF\xBB\xBF" + EncodeUtf8(text), text};
}

Sample AsGb18030(Random&, std::u32string text) {
  std::string bytes = ToGb18030(EncodeUtf8(text));
  if (bytes.starts_with("\xEF\xBB\xBF")) {  // two characters that read as a byte-order mark
    text.insert(0, 1, U'g');
    bytes.insert(0, 1, 'g');
  }
  // A GB18030 text that happens to be valid UTF-8 is read as UTF-8.
  if (auto as_utf8 = DecodeUtf8(std::string_view(bytes).substr(0, bytes.find('\0')))) {
    return {bytes, *as_utf8};
  }
  return {bytes, text};
}

// Big5, from Big5-HKSCS through iconv. Its first line starts with enough
// characters that are common in Big5 and that GBK has no common character
// for, so that it reads as Big5 whatever follows.
Sample AsBig5(Random&, std::u32string text) {
  text.insert(0, U"在台北開會討新的軟設計");
  return {ThroughIconv(EncodeUtf8(text), "BIG5-HKSCS"), text};
}

// UTF-16 with a byte-order mark. Now and then a lone surrogate or an odd last
// byte goes in; the text then holds U+FFFD in its place.
Sample AsUtf16(Random& random, const std::u32string& text, bool big_endian) {
  Sample sample{big_endian ? "\xFE\xFF" : "\xFF\xFE", U""};
  const auto put = [&](char32_t unit) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit);
    sample.bytes += big_endian ? std::string{high, low} : std::string{low, high};
  };
  bool lone_before = false;  // keeps two lone surrogates from forming a pair
  for (std::size_t i = 0; i <= text.size(); ++i) {
    lone_before = !lone_before && random.Percent(3);
    if (lone_before) {
      put(random.Percent(50) ? random.Between(0xD800, 0xDBFF) : random.Between(0xDC00, 0xDFFF));
      sample.text += U'\uFFFD';
    }
    if (i == text.size()) break;
    const char32_t c = text[i];
    if (c >= 0x10000) {
      put(0xD800 + ((c - 0x10000) >> 10));
      put(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      put(c);
    }
    sample.text += c;
  }
  if (random.Percent(10)) {
    sample.bytes += 'z';
    sample.text += U'\uFFFD';
  }
  return sample;
}

Sample AsUtf16Le(Random& random, std::u32string text) { return AsUtf16(random, text, false); }
Sample AsUtf16Be(Random& random, std::u32string text) { return AsUtf16(random, text, true); }

struct Encoding {
  const char* name;
  Sample (*encode)(Random&, std::u32string);
  Repertoire repertoire;
};

constexpr Encoding kEncodings[] = {
    {"UTF-8", AsUtf8, Repertoire::kUnicode},
    {"UTF-8 with byte-order mark", AsUtf8WithBom, Repertoire::kUnicode},
    {"markup in UTF-8", AsUtf8, Repertoire::kMarkup},
    {"GB18030", AsGb18030, Repertoire::kGb18030},
    {"Big5", AsBig5, Repertoire::kBig5},
    {"UTF-16 LE", AsUtf16Le, Repertoire::kUnicode},
    {"UTF-16 BE", AsUtf16Be, Repertoire::kUnicode},
};

// Template names (UTF-8): plain, Chinese, markup, with a TAB, with a dot, empty.
constexpr std::string_view kNames[] = {"notes", "笔记", "a&b<c>\"d'", "tab\there", "x.tar", ""};

// Bytes with little structure: mostly high bytes, line ends, markup and a few
// NULs, after no mark or a UTF-8 or UTF-16 byte-order mark.
std::string RandomBytes(Random& random) {
  static constexpr std::string_view kStarts[] = {"", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};
  static constexpr std::string_view kPieces[] = {"\r\n", "\r", "\n",      "<",           "&",
                                                 "\"",   "中", {"\0", 1}, "\xEF\xBF\xBE"};
  std::string bytes(kStarts[random.Below(std::size(kStarts))]);
  for (std::size_t length = random.Below(300); bytes.size() < length;) {
    if (random.Percent(20)) {
      bytes += kPieces[random.Below(std::size(kPieces))];
    } else {
      bytes +=
          static_cast<char>(random.Percent(60) ? random.Between(0x80, 0xFF) : random.Below(0x80));
    }
  }
  return bytes;
}

// A UTF-8 text with a few sequences that UTF-8 does not allow put in.
std::string AlmostUtf8(Random& random) {
  static constexpr std::string_view kInvalid[] = {
      "\xED\xA0\x80",      // a surrogate
      "\xC0\xAF",          // an overlong form
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\xF5\x80\x80\x80",  // a lead byte that UTF-8 never uses
      "\xE4\xB8",          // a character cut short
      "\x80",              // a stray continuation byte
      "\xFF"};
  std::string bytes = EncodeUtf8(RandomText(random, Repertoire::kUnicode));
  for (std::size_t i = 1 + random.Below(3); i > 0; --i) {
    std::size_t at = random.Below(bytes.size() + 1);
    while (at < bytes.size() && (bytes[at] & 0xC0) == 0x80) ++at;  // between characters
    bytes.insert(at, kInvalid[random.Below(std::size(kInvalid))]);
  }
  return bytes;
}

// A file name stem of up to 6 characters: letters, digits, Chinese, markup,
// spaces and dots.
std::string RandomStem(Random& random) {
  static constexpr std::u32string_view kCharacters = U"aAbBzZ09 .&<>\"'\t啊中笔记한😀";
  std::u32string stem;
  for (std::size_t length = random.Below(7); stem.size() < length;) {
    stem += kCharacters[random.Below(kCharacters.size())];
  }
  return EncodeUtf8(stem);
}

// A text file of a folder and what the folder job must make of it.
struct FolderFile {
  std::string name;  // UTF-8
  std::string bytes;
  std::optional<TemplateEntry> entry;  // nullopt: passed over
};

// Returns up to 8 files with distinct names, most of them text files in any
// encoding, some with another extension.
std::vector<FolderFile> RandomFolder(Random& random) {
  static constexpr std::string_view kExtensions[] = {".txt", ".txt", ".txt", ".txt", ".TXT", ".md"};
  std::vector<FolderFile> files;
  std::map<std::string, bool> taken;
  for (std::size_t count = random.Below(9); files.size() < count;) {
    const std::string stem = RandomStem(random);
    const std::string_view extension = kExtensions[random.Below(std::size(kExtensions))];
    const std::string name = stem + std::string(extension);
    if (name == "." || name == ".." || taken[name]) continue;
    taken[name] = true;
    const Encoding& encoding = kEncodings[random.Below(std::size(kEncodings))];
    const Sample sample = encoding.encode(random, RandomText(random, encoding.repertoire));
    FolderFile file{name, sample.bytes, std::nullopt};
    std::vector<std::string> lines = ExpectedLines(sample.text);
    if (extension == ".txt" && !lines.empty()) file.entry = TemplateEntry{stem, std::move(lines)};
    files.push_back(std::move(file));
  }
  return files;
}

// Writes the generated inputs into the folder that TABULON_PROPERTY_INPUTS
// names, under the names that Windows allows: each text file as
// "files/<seed>/<name>.txt", each folder as "folders/<folder>/<file name>".
// Nothing when the variable is not set.
class InputExport {
 public:
  InputExport() {
    if (const char* folder = std::getenv("TABULON_PROPERTY_INPUTS")) folder_ = folder;
  }

  void AddTextFile(std::uint64_t seed, std::string_view name, const std::string& bytes) const {
    if (folder_.empty()) return;
    Write(folder_ / "files" / std::to_string(seed), std::string(name) + ".txt", bytes);
  }

  void AddFolder(const std::string& folder, const std::vector<FolderFile>& files) const {
    if (folder_.empty()) return;
    std::filesystem::create_directories(folder_ / "folders" / folder);
    for (const FolderFile& file : files) Write(folder_ / "folders" / folder, file.name, file.bytes);
  }

 private:
  // Windows allows no '<', '>', '"' and control characters in a file name:
  // they become characters that no generated name holds.
  static std::string WindowsFileName(std::string name) {
    for (char& c : name) {
      if (c == '<') c = '(';
      if (c == '>') c = ')';
      if (c == '"') c = '!';
      if (c == '\t') c = '_';
    }
    return name;
  }

  static void Write(const std::filesystem::path& folder, const std::string& name,
                    const std::string& bytes) {
    std::filesystem::create_directories(folder);
    testing_support::WriteFile(folder / WindowsFileName(name), bytes);
  }

  std::filesystem::path folder_;
};

// Restores the template file `file` and converts what that gives (a text
// file, or a folder of them) again, through files in memory, and returns the
// template file that the conversion writes; empty when a step fails.
std::string RestoredAndConvertedAgain(const std::string& file) {
  testing_support::MemoryFileSystem files;
  files.AddFile("in/t.rux", file);
  files.AddFolder("out");
  files.AddFolder("back");
  conversion::JobSettings settings;
  settings.files = &files;
  settings.output_folder = "out";
  settings.piece_size = 1 + file.size() % 61;
  std::string message;
  if (!conversion::RestoreTemplateFile("in/t.rux", message, settings)) return std::string();
  const std::string restored = message.substr(ToGb18030("文件已保存：").size());
  settings.output_folder = "back";
  const bool converted = restored.ends_with(".txt")
                             ? conversion::ConvertTextFile(restored, message, settings)
                             : conversion::ConvertTextFolder(restored, message, settings);
  if (!converted) return std::string();
  const std::string back = message.substr(ToGb18030("文件已保存：").size());
  return files.Files().at(back);
}

// The title that the name `name` (UTF-8) has once it was a file name.
std::string AsFileName(std::string_view name) {
  return textops::TextToUtf8(textops::PortableFileName(ToGb18030(name)));
}

class ConversionPropertyTest : public ::testing::Test {
 protected:
  ConversionPropertyTest() : input_dir_(temp_.path() / "in"), run_dir_(temp_.path() / "run") {
    std::filesystem::create_directory(input_dir_);
    std::filesystem::create_directory(run_dir_);
    textops::SetRunDirectory(run_dir_.string());
  }

  // Converts `bytes` as the text file "<name>.txt". Checks the result, the
  // message and that the run folder holds exactly the template files written
  // so far and nothing else. Returns the template file read back, or nullopt
  // when nothing was written.
  std::optional<TemplateContent> Convert(const std::string& bytes, std::string_view name) {
    const std::string file_name = std::string(name) + ".txt";
    testing_support::WriteFile(input_dir_ / file_name, bytes);
    std::string message = "unchanged";
    const bool written =
        conversion::ConvertTextFile(input_dir_.string() + "/" + ToGb18030(file_name), message);
    const std::string output = std::string(name) + ".rux";
    std::optional<TemplateContent> content;
    if (written) {
      EXPECT_EQ(message, ToGb18030("文件已保存：" + run_dir_.string() + "/" + output));
      run_files_[output] = testing_support::ReadFile(run_dir_ / output);
      std::string error;
      content = testing_support::ReadTemplateFile(run_files_[output], error);
      EXPECT_TRUE(content) << error;
      if (content) {
        EXPECT_EQ(content->template_title, name);
        EXPECT_EQ(content->entries.size(), 1u);
        EXPECT_EQ(content->entries[0].title, name);
      }
    } else {
      EXPECT_EQ(message, ToGb18030("该txt文件内容为空，或太少。"));
    }
    EXPECT_EQ(RunFolder(), run_files_);
    ExpectSameFileInSmallPieces(bytes, name, written ? run_files_[output] : std::string());
    // The way back: restored and converted again, the same template, but
    // for a title that a file name cannot carry.
    if (written) {
      EXPECT_EQ(
          RestoredAndConvertedAgain(run_files_[output]),
          conversion::EncodeBase64(testing_support::ReferenceDocument(bytes, AsFileName(name))));
    }
    return content;
  }

  // Converts `bytes` again, read and written in pieces of 1 to 7 bytes on 1,
  // 2 and 8 worker threads, and checks that it gives the file `file` (empty:
  // none), which must also be the Base64 of the document built whole in
  // memory.
  void ExpectSameFileInSmallPieces(const std::string& bytes, std::string_view name,
                                   const std::string& file) {
    const std::string document = testing_support::ReferenceDocument(bytes, name);
    EXPECT_EQ(file, conversion::EncodeBase64(document));
    conversion::JobSettings settings;
    settings.piece_size = 1 + bytes.size() % 7;
    for (unsigned workers : {1, 2, 8}) {
      settings.workers = workers;
      testing_support::MemoryFile input(bytes);
      std::string message;
      EXPECT_EQ(
          conversion::ConvertOpenedTextFile(&input, ToGb18030(name) + ".txt", message, settings),
          !file.empty());
      if (!file.empty()) {
        EXPECT_EQ(testing_support::ReadFile(run_dir_ / (std::string(name) + ".rux")), file)
            << "in pieces of " << settings.piece_size << " on " << workers << " workers";
      }
    }
  }

  // Every file in the run folder, by name.
  std::map<std::string, std::string> RunFolder() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(run_dir_)) {
      files[entry.path().filename().string()] = testing_support::ReadFile(entry.path());
    }
    return files;
  }

  testing_support::TempDir temp_;
  std::filesystem::path input_dir_;
  std::filesystem::path run_dir_;
  std::map<std::string, std::string> run_files_;
  InputExport export_;
};

TEST_F(ConversionPropertyTest, TemplatesReadBackAsTheLinesOfTheText) {
  for (std::uint64_t e = 0; e < std::size(kEncodings); ++e) {
    const Encoding& encoding = kEncodings[e];
    for (std::uint64_t i = 0; i < kCasesPerEncoding; ++i) {
      const std::uint64_t seed = e * 1000 + i;
      SCOPED_TRACE(testing::Message() << encoding.name << ", seed " << seed);
      Random random(seed);
      const Sample sample = encoding.encode(random, RandomText(random, encoding.repertoire));
      const std::vector<std::string> expected = ExpectedLines(sample.text);
      const std::string_view name = kNames[i % std::size(kNames)];
      export_.AddTextFile(seed, name, sample.bytes);
      const std::optional<TemplateContent> content = Convert(sample.bytes, name);
      EXPECT_EQ(content.has_value(), !expected.empty());
      if (content) {
        EXPECT_EQ(content->entries[0].lines, expected);
      }
      if (HasFailure()) return;  // the first failing seed says enough
    }
  }
}

TEST_F(ConversionPropertyTest, FoldersReadBackFileByFileInNaturalOrder) {
  for (std::uint64_t seed = 0; seed < kFolderCases; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    Random random(seed + 200000);
    const std::string folder = "folder " + std::to_string(seed);
    std::filesystem::create_directory(input_dir_ / folder);
    std::vector<FolderFile> files = RandomFolder(random);
    for (const FolderFile& file : files) {
      testing_support::WriteFile(input_dir_ / folder / file.name, file.bytes);
    }
    export_.AddFolder(folder, files);
    // Entries in the natural order of the names, whose own tests are tables
    // of names (text_test.cc): this test is about what each entry holds.
    std::sort(files.begin(), files.end(), [](const FolderFile& a, const FolderFile& b) {
      return textops::CompareNaturally(ToGb18030(a.name), ToGb18030(b.name)) < 0;
    });
    std::vector<TemplateEntry> expected;
    for (const FolderFile& file : files) {
      if (file.entry) expected.push_back(*file.entry);
    }

    std::string message = "unchanged";
    const bool written =
        conversion::ConvertTextFolder(ToGb18030((input_dir_ / folder).string()), message);
    EXPECT_EQ(written, !expected.empty());
    const std::string output = folder + ".rux";
    if (written) {
      EXPECT_EQ(message, ToGb18030("文件已保存：" + run_dir_.string() + "/" + output));
      run_files_[output] = testing_support::ReadFile(run_dir_ / output);
      std::string error;
      const std::optional<TemplateContent> content =
          testing_support::ReadTemplateFile(run_files_[output], error);
      EXPECT_TRUE(content) << error;
      if (content) {
        EXPECT_EQ(content->template_title, folder);
        EXPECT_EQ(content->entries, expected);
      }
      // The way back, where every title is a name that a file can carry.
      if (std::all_of(files.begin(), files.end(), [](const FolderFile& file) {
            const std::string stem = file.name.substr(0, file.name.rfind('.'));
            return !file.entry || AsFileName(stem) == stem;
          })) {
        EXPECT_EQ(RestoredAndConvertedAgain(run_files_[output]), run_files_[output]);
      }
    } else {
      EXPECT_EQ(message, ToGb18030("该文件夹中的txt文件内容都为空，或太少。"));
    }
    EXPECT_EQ(RunFolder(), run_files_);
    if (HasFailure()) return;
  }
}

TEST_F(ConversionPropertyTest, AnyBytesGiveAWellFormedTemplateOrNone) {
  for (std::uint64_t seed = 0; seed < kRandomByteCases; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    Random random(seed + 100000);
    const std::string bytes = seed % 2 == 0 ? RandomBytes(random) : AlmostUtf8(random);
    const std::string_view name = kNames[seed % std::size(kNames)];
    export_.AddTextFile(seed + 100000, name, bytes);
    Convert(bytes, name);
    if (HasFailure()) return;
  }
}

}  // namespace
