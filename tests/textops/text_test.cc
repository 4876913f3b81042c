#include "textops/text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "textops/codepage.h"

namespace textops {
namespace {

TEST(CompareTextTest, ComparesBytesAsUnsigned) {
  struct Case {
    std::string_view a, b;
    int expected;
  };
  const Case cases[] = {
      {"", "", 0},          {"abc", "abc", 0},    {"abc", "abd", -1},
      {"abd", "abc", 1},    {"ab", "abc", -1},    {"abc", "ab", 1},
      {".TXT", ".txt", -1}, {"\xD6\xD0", "z", 1}, {"", "a", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareText(c.a, c.b), c.expected) << c.a << " vs " << c.b;
  }
}

// Each row lists names in the order that CompareNaturally must give them; all
// pairs of a row are checked both ways. Names are UTF-8 here.
TEST(CompareNaturallyTest, OrdersNamesAsPeopleNumberThem) {
  struct Case {
    std::string_view name;
    std::vector<std::string_view> sorted;
  };
  const Case cases[] = {
      {.name = "chapters", .sorted = {"第1章", "第2章", "第10章"}},
      {.name = "letters without case", .sorted = {"a", "B", "c"}},
      {.name = "same letters, case decides last", .sorted = {"ABC", "AbC", "abc"}},
      {.name = "fewer leading zeros first", .sorted = {"0", "00", "1", "01", "001", "2"}},
      {.name = "versions", .sorted = {"版本9", "版本10", "版本10a", "版本11"}},
      {.name = "no digits: code page order",
       .sorted = {"_x", "a.b.txt", "a.txt", "ab", "啊", "中"}},
      {.name = "full-width digits are the same digits",
       .sorted = {"第１章", "第2章", "第２章", "第３章", "第10章", "第１１章"}},
      {.name = "mixed widths in one run", .sorted = {"9", "1０", "１0", "11"}},
      {.name = "all digits, longer than any machine number",
       .sorted = {"7", "45", "123", "99999999999999999999", "100000000000000000000"}},
      {.name = "digits at the very end before .txt",
       .sorted = {"a.txt", "a1.txt", "a2.txt", "a10.txt", "a10a.txt", "ab.txt"}},
      {.name = "a run sorts where an ASCII digit does",
       .sorted = {"x", "x-", "x.", "x2", "x１０", "xa", "x啊"}},
      {.name = "both ends of both digit ranges, between their neighbours",
       .sorted = {"x/", "x0", "x０", "x9", "x９", "x10", "x:", "x／", "x："}},
      {.name = "later runs decide when earlier ones are equal",
       .sorted = {"1-2", "1-10", "01-1", "2-1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> names;
    for (std::string_view name : c.sorted) names.push_back(Utf8ToText(name));
    for (size_t i = 0; i < names.size(); ++i) {
      EXPECT_EQ(CompareNaturally(names[i], names[i]), 0) << c.sorted[i];
      for (size_t j = i + 1; j < names.size(); ++j) {
        EXPECT_EQ(CompareNaturally(names[i], names[j]), -1) << c.sorted[i] << " < " << c.sorted[j];
        EXPECT_EQ(CompareNaturally(names[j], names[i]), 1) << c.sorted[j] << " > " << c.sorted[i];
      }
    }
  }
}

// Second bytes of two-byte characters and the halves of four-byte ones are
// never taken for ASCII letters or digits.
TEST(CompareNaturallyTest, WalksTwoAndFourByteCharactersWhole) {
  struct Case {
    std::string_view a, b;
    int expected;
  };
  const Case cases[] = {
      {"\x81\x41", "\x81\x5F", -1},                 // a second byte "A" is not lowered below "_"
      {"\x81\x30\x81\x39", "\x81\x30\x81\x30", 1},  // four-byte characters, not digits
      {"\x81\x39",
       "\x81\x31"
       "0",
       1},                         // "9" is a second byte, "0" a digit
      {"a\x81", "a\x81\x40", -1},  // a lead byte at the end
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareNaturally(c.a, c.b), c.expected) << testing::PrintToString(c.a);
    EXPECT_EQ(CompareNaturally(c.b, c.a), -c.expected) << testing::PrintToString(c.a);
  }
}

TEST(CaseMappingTest, ChangesOnlyOneByteAsciiLetters) {
  struct Case {
    std::string_view input, upper, lower;
  };
  const Case cases[] = {
      // 中 (D6 D0) between ASCII letters.
      {"aB\xD6\xD0"
       "d",
       "AB\xD6\xD0"
       "D",
       "ab\xD6\xD0"
       "d"},
      // 乤 (81 61): its second byte has the value of "a" and stays.
      {"\x81\x61", "\x81\x61", "\x81\x61"},
      // A second byte with the value of "A".
      {"\x81\x41x", "\x81\x41X", "\x81\x41x"},
      {"Tabulon Forge", "TABULON FORGE", "tabulon forge"},
      {"@[`{", "@[`{", "@[`{"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToUpperCase(c.input), c.upper) << c.input;
    EXPECT_EQ(ToLowerCase(c.input), c.lower) << c.input;
  }
}

TEST(SplitTextTest, SplitsAtCrLf) {
  struct Case {
    std::string_view name, text;
    std::vector<std::string_view> pieces;
  };
  const Case cases[] = {
      {"empty", "", {}},
      {"only CR LF", "\r\n", {""}},
      {"trailing CR LF", "a\r\n", {"a"}},
      {"leading CR LF", "\r\na", {"", "a"}},
      {"empty piece between", "a\r\n\r\nb", {"a", "", "b"}},
      {"two CR LF", "\r\n\r\n", {"", ""}},
      {"LF alone is no break", "a\nb", {"a\nb"}},
      {"no delimiter", "abc", {"abc"}},
      // A UTF-8 character of three bytes before CR LF (中, CR LF, a).
      {"odd run of high bytes", "\xE4\xB8\xAD\r\na", {"\xE4\xB8\xAD", "a"}},
      {"byte-order mark before CR LF", "\xEF\xBB\xBF\r\nx", {"\xEF\xBB\xBF", "x"}},
      {"lone high byte at the end", "a\r\n\x81", {"a", "\x81"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitText(c.text, "\r\n"), c.pieces) << c.name;
  }
}

TEST(SplitTextTest, DelimiterWithBytesFrom0x30IsSoughtOnlyAtCharacterStarts) {
  // 乗 (81 5C) ends in the byte of a backslash, which is no delimiter there.
  EXPECT_EQ(SplitText("\x81\x5C"
                      "A\\B",
                      "\\"),
            (std::vector<std::string_view>{"\x81\x5C"
                                           "A",
                                           "B"}));
  EXPECT_EQ(SplitText("a\\\\b\\", "\\"), (std::vector<std::string_view>{"a", "", "b"}));
  // A lead byte with nothing after it ends the search.
  EXPECT_EQ(SplitText("x\\\x81", "\\"), (std::vector<std::string_view>{"x", "\x81"}));
  // The GB18030 character 81 30 81 30 (U+0080) holds the byte of "0" twice.
  EXPECT_EQ(SplitText("\x81\x30\x81\x30", "0"),
            (std::vector<std::string_view>{"\x81\x30\x81\x30"}));
}

TEST(BytesToTextTest, CutsAtFirstZeroByte) {
  using namespace std::string_literals;
  EXPECT_EQ(BytesToText("a\0b"s), "a");
  EXPECT_EQ(BytesToText("\0a"s), "");
  EXPECT_EQ(BytesToText(""), "");
  EXPECT_EQ(BytesToText("ab"), "ab");
}

TEST(FindByteTest, FindsTheFirstMatchFromAnyStartAsStringViewFindDoes) {
  // Lengths and positions around the 16- and 64-byte blocks of the search,
  // matches before the start, twice over, and in a text of other bytes that
  // differ from the one sought only in one bit.
  for (const char byte : {'\0', '\n', '\x7F', '\x80', '\xFF'}) {
    for (size_t size = 0; size <= 150; ++size) {
      for (size_t at : {size_t{0}, size / 3, size / 2, size - 1, size}) {
        std::string bytes(size, static_cast<char>(byte ^ 1));
        if (at < size) bytes[at] = byte;
        if (at + 17 < size) bytes[at + 17] = byte;
        const std::string_view view = bytes;
        for (size_t from : {size_t{0}, size / 2, size}) {
          EXPECT_EQ(FindByte(view, byte, from), view.find(byte, from))
              << "byte " << int{byte} << ", size " << size << ", at " << at << ", from " << from;
        }
      }
    }
  }
}

}  // namespace
}  // namespace textops
