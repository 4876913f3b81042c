/*
 * Tests the conversions of codepage.h between GB18030 text and UTF-8, Big5 and UTF-16. These cover
 * the zero-terminated byte forms, replacement of invalid input, and the Append functions, which
 * stop before an incomplete character when more input is to come. They also check that the UTF-8
 * validators agree: IsValidUtf8, the DFA and, on processors with SSSE3, the SSSE3 one must give
 * the same answer. In most Append cases the output buffer starts as "before", so the tests also
 * show that the functions append rather than overwrite.
 */
#include "textops/codepage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "textops/utf8_internal.h"

namespace textops {
namespace {

using namespace std::string_literals;

// 笔记 in code page 936 and in UTF-8.
constexpr std::string_view kNotesGbk = "\xB1\xCA\xBC\xC7";
constexpr std::string_view kNotesUtf8 = "\xE7\xAC\x94\xE8\xAE\xB0";

TEST(CodePageTest, TextToUtf8BytesAddsOneZeroByte) {
  EXPECT_EQ(TextToUtf8Bytes(kNotesGbk), std::string(kNotesUtf8) + '\0');
  // Empty input gives an empty string, not a lone zero byte.
  EXPECT_EQ(TextToUtf8Bytes(""), "");
  EXPECT_EQ(TextToUtf8Bytes("abc"), "abc\0"s);
}

TEST(CodePageTest, Utf8BytesToTextStopsAtZeroByte) {
  EXPECT_EQ(Utf8BytesToText(kNotesUtf8), kNotesGbk);
  EXPECT_EQ(Utf8BytesToText(std::string(kNotesUtf8) + '\0'), kNotesGbk);
  // The s suffix keeps the embedded zero byte. Without it, the literal would become a string_view
  // that ends at the zero, so the zero byte would never reach the function.
  EXPECT_EQ(Utf8BytesToText("a\0b"s), "a");
  EXPECT_EQ(Utf8BytesToText(""), "");
}

TEST(CodePageTest, RoundTripsCharactersOutsideCodePage936) {
  // Korean, an emoji and the euro sign: GB18030 holds every Unicode character.
  for (std::string_view utf8 : {"\xED\x95\x9C\xEA\xB8\x80", "\xF0\x9F\x98\x80", "\xE2\x82\xAC",
                                "plain ASCII", "\xE4\xB8\xAD\xE6\x96\x87"}) {
    EXPECT_EQ(TextToUtf8(Utf8ToText(utf8)), utf8) << utf8;
  }
  EXPECT_EQ(Utf8ToText("\xE4\xB8\xAD\xE6\x96\x87"), "\xD6\xD0\xCE\xC4");  // 中文
}

TEST(CodePageTest, InvalidInputIsReplacedAndTheRestKept) {
  // The literal is split so that b is not read as part of the hex escape \xFF.
  EXPECT_EQ(Utf8ToText("a\xFF"
                       "b\xE4\xB8"),
            "a?b?");
  EXPECT_EQ(TextToUtf8("a\xFF"
                       "b"),
            "a\xEF\xBF\xBD"
            "b");
  // Utf8ToText replaces bad input with ?, while TextToUtf8 replaces it with U+FFFD.
  EXPECT_EQ(TextToUtf8("a\x81"), "a\xEF\xBF\xBD");  // a lead byte without its second byte
}

TEST(CodePageTest, InvalidSkipsOneByteWhileCutShortIsOneReplacement) {
  // Each byte of an invalid sequence is skipped on its own, so three bytes give three
  // replacements.
  EXPECT_EQ(Utf8ToText("\xED\xA0\x80"), "???");           // a surrogate
  EXPECT_EQ(Utf8ToText("\xEE\x9E\x8D"), "???");           // U+E78D, which GB18030 lacks
  EXPECT_EQ(Utf8ToText("\xF8\x88\x80\x80"), "?");         // cut short, as iconv reads it
  EXPECT_EQ(TextToUtf8("\x81\x30\xFF"), "\xEF\xBF\xBD");  // cut short
  // When more bytes follow, the sequence is no longer cut short but invalid. 0x81 is replaced,
  // 0x30 is kept as the digit 0, 0xFF is replaced, and a is kept.
  EXPECT_EQ(TextToUtf8("\x81\x30\xFF"
                       "a"),
            "\xEF\xBF\xBD"
            "0\xEF\xBF\xBD"
            "a");
}

TEST(CodePageTest, AppendingStopsBeforeACharacterCutShort) {
  struct Case {
    std::string bytes;
    bool utf16;
    size_t used;  // when more is to come
  };
  // For example, "a\x81\x30\x81" stops after a, because the four-byte character is still
  // incomplete. "a\xFF" uses both bytes, since 0xFF can never start a character. For UTF-16, a
  // high surrogate holds back its two bytes until its low surrogate arrives, while a low surrogate
  // on its own is used and replaced.
  const Case cases[] = {
      {.bytes = "a\x81", .utf16 = false, .used = 1},
      {.bytes = "a\x81\x30\x81", .utf16 = false, .used = 1},
      {.bytes = "a\x81\x30\x81\x30", .utf16 = false, .used = 5},
      {.bytes = "a\x81\x40", .utf16 = false, .used = 3},
      {.bytes = "a\xFF", .utf16 = false, .used = 2},
      {.bytes = "a\0\x3D"s, .utf16 = true, .used = 2},
      {.bytes = "a\0\x3D\xD8\x00"s, .utf16 = true, .used = 2},
      {.bytes = "a\0\x3D\xD8\x00\xDE"s, .utf16 = true, .used = 6},
      {.bytes = "a\0\x00\xDE"s, .utf16 = true, .used = 4},
  };
  for (const Case& c : cases) {
    for (bool at_end : {false, true}) {
      std::string out = "before";
      const size_t used = c.utf16 ? AppendUtf16AsUtf8(c.bytes, false, at_end, out)
                                  : AppendTextAsUtf8(c.bytes, at_end, out);
      // At the end of input, every byte is used, including a character cut short.
      EXPECT_EQ(used, at_end ? c.bytes.size() : c.used) << testing::PrintToString(c.bytes);
      // What was appended must equal the whole conversion of the prefix that was used.
      const std::string converted = c.utf16 ? Utf16ToUtf8(c.bytes.substr(0, used), false)
                                            : TextToUtf8(c.bytes.substr(0, used));
      EXPECT_EQ(out, "before" + converted) << testing::PrintToString(c.bytes);
    }
  }
}

TEST(CodePageTest, TheSingleByteEuroSignOfCodePage936) {
  EXPECT_EQ(TextToUtf8("5\x80"), "5\xE2\x82\xAC");
  EXPECT_EQ(TextToUtf8Bytes("\x80"), "\xE2\x82\xAC\0"s);
}

TEST(CodePageTest, Big5ToUtf8) {
  // Expected values from iconv -f CP950, and -f BIG5-HKSCS where 950 has no
  // character.
  struct Case {
    std::string_view name;
    std::string_view big5;
    std::string_view utf8;
  };
  const Case cases[] = {
      {.name = "running text", .big5 = "\xA6\x70\xA6\xF3\xA6\x62 C", .utf8 = "如何在 C"},
      {.name = "a Hong Kong character", .big5 = "\x88\x40", .utf8 = "\xE3\x87\x80"},
      {.name = "above the BMP", .big5 = "\xFA\x40", .utf8 = "\xF0\xA0\x95\x87"},
      {.name = "a letter and a mark", .big5 = "\x88\x62", .utf8 = "\xC3\x8A\xCC\x84"},
      {.name = "code page 950 first", .big5 = "\xC6\xA1", .utf8 = "\xEF\x9A\xB1"},
      {.name = "0x80", .big5 = "\x80", .utf8 = "\xC2\x80"},
      {.name = "invalid trail", .big5 = "\xA4\n\xA4", .utf8 = "\xEF\xBF\xBD\n\xEF\xBF\xBD"},
      {.name = "no character",
       .big5 = "\xA3\xFE\xFF",
       .utf8 = "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  // After a lead, a newline is not taken as the trail: the lead alone is replaced and the newline
  // is kept. A pair that decodes to no character gives one replacement for each of its bytes.
  for (const Case& c : cases) EXPECT_EQ(Big5ToUtf8(c.big5), c.utf8) << c.name;
  std::string out;
  // The lead 0xA4 is held back for the next call, so only a is written.
  EXPECT_EQ(AppendBig5AsUtf8("a\xA4", /*at_end=*/false, out), 1u);
  EXPECT_EQ(out, "a");
}

TEST(CodePageTest, Utf8Repaired) {
  struct Case {
    std::string_view bytes;
    std::string_view repaired;
    size_t used;  // when more is to come
  };
  const Case cases[] = {
      {.bytes = "a\xE4\xB8\xAD", .repaired = "a\xE4\xB8\xAD", .used = 4},
      {.bytes = "a\xFF"
                "b",
       .repaired = "a\xEF\xBF\xBD"
                   "b",
       .used = 3},
      {.bytes = "\xED\xA0\x80", .repaired = "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", .used = 3},
      {.bytes = "a\xE4\xB8", .repaired = "a\xEF\xBF\xBD", .used = 1},
  };
  for (const Case& c : cases) {
    for (bool at_end : {false, true}) {
      std::string out = "before";
      const size_t used = AppendUtf8Repaired(c.bytes, at_end, out);
      EXPECT_EQ(used, at_end ? c.bytes.size() : c.used) << testing::PrintToString(c.bytes);
      // The output is compared only at the end of input, because with more to come it holds just
      // the used prefix.
      if (at_end) {
        EXPECT_EQ(out, "before" + std::string(c.repaired));
      }
    }
  }
}

TEST(CodePageTest, Utf16ToUtf8) {
  struct Case {
    std::string name, bytes;
    bool big_endian;
    std::string utf8;
  };
  // A lone high surrogate followed by a gives one replacement before the a. An odd last byte gives
  // one replacement too.
  const Case cases[] = {
      {"LE ASCII", "a\0\r\0\n\0"s, false, "a\r\n"},
      {"BE ASCII", "\0a\0b"s, true, "ab"},
      {"LE 中", "\x2D\x4E", false, "\xE4\xB8\xAD"},
      {"BE 中", "\x4E\x2D", true, "\xE4\xB8\xAD"},
      {"LE surrogate pair", "\x3D\xD8\x00\xDE"s, false, "\xF0\x9F\x98\x80"},
      {"LE lone surrogate",
       "\x3D\xD8"
       "a\0"s,
       false,
       "\xEF\xBF\xBD"
       "a"},
      {"LE odd last byte", "a\0b"s, false, "a\xEF\xBF\xBD"},
      {"empty", "", false, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf16ToUtf8(c.bytes, c.big_endian), c.utf8) << c.name;
  }
}

TEST(CodePageTest, TextsToUtf16AndBack) {
  struct Case {
    std::string_view utf8;
    std::u16string_view utf16;
  };
  const Case cases[] = {
      {.utf8 = "", .utf16 = u""},
      {.utf8 = "notes.txt", .utf16 = u"notes.txt"},
      {.utf8 = "笔记 一.txt", .utf16 = u"笔记 一.txt"},
      // Outside code page 936, and a pair of surrogates.
      {.utf8 = "한국어 😀", .utf16 = u"한국어 😀"},
  };
  // The test goes from UTF-8 to GB18030 text, then to UTF-16 and back, so characters outside code
  // page 936 and surrogate pairs must survive both steps.
  for (const Case& c : cases) {
    const std::string text = Utf8ToText(c.utf8);
    EXPECT_EQ(TextToUtf16(text), c.utf16) << c.utf8;
    EXPECT_EQ(Utf16ToText(c.utf16), text) << c.utf8;
  }
  // A lone surrogate.
  EXPECT_EQ(Utf16ToText(u"a\xD800"
                        u"b"),
            Utf8ToText("a\uFFFDb"));
}

TEST(CodePageTest, IsValidUtf8) {
  struct Case {
    std::string_view bytes;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"ascii\r\n", true},
      {"\xE4\xB8\xAD", true},
      {"\xF0\x9F\x98\x80", true},
      {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
      {"\xEF\xBF\xBF", true},       // U+FFFF is valid UTF-8 (not valid XML)
      {"\xE4\xB8", false},          // cut short
      {"\xC0\xAF", false},          // overlong
      {"\xE0\x80\xAF", false},      // overlong
      {"\xED\xA0\x80", false},      // surrogate
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\x80", false},              // stray continuation byte
      {"\xD6\xD0\xCE\xC4", false},  // 中文 in code page 936
      {"\xE4\x41\xAD", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(internal::IsValidUtf8Dfa(c.bytes), c.valid)
        << testing::PrintToString(std::string(c.bytes));
    // The SSSE3 validator runs only where the processor has SSSE3.
    if (internal::CpuHasSsse3()) {
      EXPECT_EQ(internal::IsValidUtf8Ssse3(c.bytes), c.valid)
          << testing::PrintToString(std::string(c.bytes));
    }
  }
}

TEST(CodePageTest, Utf8ValidatorsAgreeOnEveryShortSequenceAcrossBlocks) {
  if (!internal::CpuHasSsse3()) GTEST_SKIP() << "This processor lacks SSSE3.";
  // Every first byte, then a byte, or after a lead byte up to three bytes,
  // from the edges of the ranges that the rules of UTF-8 draw; at the start,
  // across the end of a 16-byte block, and at the end of the input or
  // followed by ASCII.
  constexpr unsigned char kEdges[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0,
                                      0xC1, 0xC2, 0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
  // The buffer is filled with a, so whatever follows the sequence under test is ASCII.
  char buffer[48];
  const auto expect_agreement = [&](size_t offset, size_t length) {
    // Each sequence is checked twice: once ending the input, and once followed by ASCII up to all
    // 48 bytes.
    for (const size_t size : {offset + length, sizeof buffer}) {
      const std::string_view bytes(buffer, size);
      ASSERT_EQ(internal::IsValidUtf8Ssse3(bytes), internal::IsValidUtf8Dfa(bytes))
          << testing::PrintToString(std::string(bytes));
    }
  };
  // Offset 0 puts the sequence at the start of a 16-byte block. Offsets 13 and 15 make a sequence
  // of four or two bytes cross into the next block, since 13 + 4 and 15 + 2 both pass 16.
  for (const size_t offset : {size_t{0}, size_t{13}, size_t{15}}) {
    std::memset(buffer, 'a', sizeof buffer);
    for (int first = 0; first < 256; ++first) {
      buffer[offset] = static_cast<char>(first);
      expect_agreement(offset, 1);
      for (const unsigned char second : kEdges) {
        buffer[offset + 1] = static_cast<char>(second);
        expect_agreement(offset, 2);
        // A byte below 0xC0 never starts a sequence of more than one byte, so no third or fourth
        // byte is tried after it.
        if (first < 0xC0) continue;
        for (const unsigned char third : kEdges) {
          buffer[offset + 2] = static_cast<char>(third);
          expect_agreement(offset, 3);
          for (const unsigned char fourth : kEdges) {
            buffer[offset + 3] = static_cast<char>(fourth);
            expect_agreement(offset, 4);
          }
          // The bytes are reset to a, so that a shorter sequence tried later is not followed by
          // bytes left over from a longer one.
          buffer[offset + 3] = 'a';
        }
        buffer[offset + 2] = 'a';
      }
      buffer[offset + 1] = 'a';
    }
  }
}

TEST(CodePageTest, Utf8ValidatorsAgreeOnDamagedText) {
  if (!internal::CpuHasSsse3()) GTEST_SKIP() << "This processor lacks SSSE3.";
  // Chinese, ASCII and four-byte text of every length up to 100 bytes, whole
  // and with one byte changed at every place.
  std::string text;
  while (text.size() < 100) text += "\u4E2D\u6587 ab\U0001F600c\u00E9";
  // The prefixes may cut a character in the middle, so incomplete endings of every kind are also
  // compared.
  for (size_t size = 0; size <= 100; ++size) {
    std::string bytes = text.substr(0, size);
    ASSERT_EQ(internal::IsValidUtf8Ssse3(bytes), internal::IsValidUtf8Dfa(bytes)) << size;
    for (size_t at = 0; at < size; ++at) {
      for (const char changed : {'\x00', '\x80', '\xBF', '\xC3', '\xE4', '\xF0', '\xFF'}) {
        const char kept = bytes[at];
        bytes[at] = changed;
        ASSERT_EQ(internal::IsValidUtf8Ssse3(bytes), internal::IsValidUtf8Dfa(bytes))
            << testing::PrintToString(bytes);
        // The byte is restored, so each text carries only one change at a time.
        bytes[at] = kept;
      }
    }
  }
}

}  // namespace
}  // namespace textops
