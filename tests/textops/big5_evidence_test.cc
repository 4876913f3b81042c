/*
 * Checks that ReadsAsBig5, applied to the counts a TwoByteCounter gathers, tells Big5 text from
 * GB18030 text, and that counting a text in pieces gives the same counts as counting it whole. The
 * Big5 inputs come from ToBig5, which reverses the library's own Big5 table, and the GB18030
 * inputs come from Utf8ToText. CountsOf feeds a whole text to a fresh counter, and SameCounts
 * compares the four counts the tests check.
 */
#include "textops/big5_evidence.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

#include "textops/codepage.h"

namespace textops {
namespace {

// Returns `utf8` in Big5, through the inverse of the decoder's table: each
// character as the first pair that decodes to it. A character that Big5
// lacks stops the test.
std::string ToBig5(std::string_view utf8) {
  // The map is built once, on the first call, and then shared by every later call.
  static const std::map<std::string, std::string> pairs = [] {
    std::map<std::string, std::string> inverse;
    const Big5PairUtf8* const table = Big5PairsAsUtf8();
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
      for (unsigned trail = 0x40; trail <= 0xFF; ++trail) {
        // The table is laid out as 126 leads (0x81 to 0xFE) by 192 trails (0x40 to 0xFF). For
        // example, lead 0xA4 with trail 0x40 sits at (0xA4 - 0x81) * 192 + 0 = 35 * 192 = 6720.
        const Big5PairUtf8& pair = table[(lead - 0x81) * 192 + trail - 0x40];
        // emplace keeps the first entry for a UTF-8 string it has already seen. Several pairs may
        // decode to the same character, so the pair that comes first in lead-then-trail order
        // wins.
        inverse.emplace(std::string(pair.bytes.data(), pair.size),
                        std::string{static_cast<char>(lead), static_cast<char>(trail)});
      }
    }
    return inverse;
  }();
  std::string big5;
  for (size_t at = 0; at < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    // The sequence length is read from the UTF-8 lead byte. For example, 0xE6 is below 0xF0 but
    // not below 0xE0, so it starts a three-byte character.
    const size_t size = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const auto pair = pairs.find(std::string(utf8.substr(at, size)));
    // ASCII is copied byte for byte, whatever the map holds for it.
    if (lead < 0x80) {
      big5 += utf8[at];
    } else if (pair != pairs.end()) {
      big5 += pair->second;
    } else {
      // ADD_FAILURE does not end the test; the character is left out and the loop goes on to the
      // next one.
      ADD_FAILURE() << "Big5 lacks " << utf8.substr(at, size);
    }
    at += size;
  }
  return big5;
}

TwoByteCounts CountsOf(std::string_view text) {
  TwoByteCounter counter;
  counter.Count(text);
  return counter.counts();
}

bool SameCounts(const TwoByteCounts& a, const TwoByteCounts& b) {
  return a.pairs == b.pairs && a.big5_common == b.big5_common && a.gb_common == b.gb_common &&
         a.big5 == b.big5;
}

constexpr std::string_view kTraditional =
    "我們今天在台北開會，討論新的軟體設計。\r\n請大家準時出席，並帶好相關文件。\r\n";
constexpr std::string_view kSimplified =
    "我们今天在北京开会，讨论新的软件设计。\n请大家准时出席，并带好相关文件。\n";

// A GB18030 text long enough to be seen as GB18030 before its end, and
// Big5 behind it that would outweigh it.
std::string GbThenBig5() {
  std::string text;
  for (int i = 0; i < 120; ++i) text += Utf8ToText(kSimplified);
  for (int i = 0; i < 1200; ++i) text += ToBig5(kTraditional);
  return text;
}

TEST(Big5EvidenceTest, TellsBig5FromGb18030) {
  // Takes out the carriage returns so that the same text is also checked with bare line feeds.
  const std::string traditional_lf = [] {
    std::string lf(kTraditional);
    std::erase(lf, '\r');
    return lf;
  }();
  struct Case {
    std::string_view name;
    std::string text;
    bool big5;
  };
  // Very short Big5 texts are expected not to read as Big5, while a few Big5 words among ASCII
  // are. A pair cut short at the end keeps the Big5 reading, but a trail of 0x80 or a byte 0xFF
  // rules it out.
  const Case cases[] = {
      {.name = "running text in Big5, CR LF", .text = ToBig5(kTraditional), .big5 = true},
      {.name = "running text in Big5, LF", .text = ToBig5(traditional_lf), .big5 = true},
      {.name = "the same in GBK", .text = Utf8ToText(kTraditional), .big5 = false},
      {.name = "Simplified in GBK", .text = Utf8ToText(kSimplified), .big5 = false},
      {.name = "Hong Kong characters in Big5",
       .text = ToBig5("佢哋喺度食緊嘢，我哋一齊去啦。今天開會，討論軟體設計。"),
       .big5 = true},
      {.name = "emoticons in GBK",
       .text = Utf8ToText("╮(╯_╰)╭ 好吧 (╯‵□′)╯︵┻━┻ o(╥﹏╥)o ╭(╯^╰)╮ (ㄒoㄒ)"),
       .big5 = false},
      {.name = "a table drawn in GBK",
       .text = Utf8ToText("╔══╦══╗\r\n║名║值║\r\n╠══╬══╣\r\n║甲║一║\r\n╚══╩══╝\r\n"
                          "┌──┬──┐\r\n│名│值│\r\n├──┼──┤\r\n│乙│二│\r\n└──┴──┘\r\n"),
       .big5 = false},
      {.name = "one character in Big5", .text = ToBig5("開"), .big5 = false},
      {.name = "a short sentence in Big5",
       .text = ToBig5("如何在 Python 中使用既有的 C library?"),
       .big5 = false},
      {.name = "mostly ASCII, a few words in Big5",
       .text = ToBig5("Build 42: 檔案已儲存 (saved), 請重新開機 to finish; see log.txt"),
       .big5 = true},
      {.name = "invalid Big5: a GBK pair with the trail 0x80",
       .text = ToBig5(kTraditional) + "\xB0\x80",
       .big5 = false},
      {.name = "0xFF", .text = ToBig5(kTraditional) + "\xFF", .big5 = false},
      {.name = "a last pair cut short", .text = ToBig5(kTraditional) + "\xA4", .big5 = true},
      {.name = "a long GB18030 text, then Big5", .text = GbThenBig5(), .big5 = false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadsAsBig5(CountsOf(c.text)), c.big5) << c.name;
  }
}

// The counter has to carry state from one Count call to the next, for example a lead byte left at
// the end of one piece. The counts must come out the same however the text is split.
TEST(Big5EvidenceTest, PiecesCountAsTheWhole) {
  for (const std::string& text :
       {ToBig5(kTraditional) + "\xA4", Utf8ToText(kSimplified) + "\xB0\x80" + ToBig5("開會"),
        GbThenBig5()}) {
    const TwoByteCounts whole = CountsOf(text);
    // The step is 1 + size / 500, which gives at most about 500 cuts. A 5000-byte text, for
    // example, is cut every 11 bytes. Since cut reaches both 0 and the full size, an empty first
    // piece and an empty second piece are both tested.
    for (size_t cut = 0; cut <= text.size(); cut += 1 + text.size() / 500) {
      TwoByteCounter counter;
      counter.Count(std::string_view(text).substr(0, cut));
      counter.Count(std::string_view(text).substr(cut));
      EXPECT_TRUE(SameCounts(counter.counts(), whole)) << "cut at " << cut;
    }
    TwoByteCounter bytes;
    // Feeding one byte at a time is the most extreme split: no character ever arrives whole in a
    // single call.
    for (char byte : text) bytes.Count({&byte, 1});
    EXPECT_TRUE(SameCounts(bytes.counts(), whole));
  }
}

}  // namespace
}  // namespace textops
