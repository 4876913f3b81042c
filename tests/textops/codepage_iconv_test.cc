// The conversions of codepage.h against glibc's iconv, which the program used
// before it had its own codec: the same output for every Unicode scalar
// value, every one- and two-byte sequence, every sequence of the four-byte
// shape of GB18030, and random malformed input, replacements included. Big5
// against code page 950 with Big5-HKSCS for the pairs 950 lacks.
#include <errno.h>
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "textops/codepage.h"

namespace textops {
namespace {

using Replacement = std::string_view (*)(char first_byte);
constexpr std::string_view kUtf8Replacement = "\xEF\xBF\xBD";  // U+FFFD
std::string_view Utf8Replacement(char) { return kUtf8Replacement; }
std::string_view TextReplacement(char) { return "?"; }
std::string_view Utf8ReplacementOr936Euro(char byte) {
  return byte == '\x80' ? "\xE2\x82\xAC" : kUtf8Replacement;
}

// A conversion as the program made it with iconv: an invalid sequence is
// skipped by `unit` bytes and an incomplete one at the end dropped; each gives
// `replace` of its first byte in the output. With a `fallback`, an invalid
// sequence of `unit` bytes that the fallback converts whole is converted so.
class IconvConversion {
 public:
  IconvConversion(const char* from, const char* to, size_t unit, Replacement replace,
                  const IconvConversion* fallback = nullptr)
      : converter_(iconv_open(to, from)), unit_(unit), replace_(replace), fallback_(fallback) {}
  ~IconvConversion() { iconv_close(converter_); }
  IconvConversion(const IconvConversion&) = delete;
  IconvConversion& operator=(const IconvConversion&) = delete;

  std::string operator()(std::string_view input) const { return *Convert(input, false); }

 private:
  // The conversion of `input`; with `whole`, nothing when it holds an invalid
  // or incomplete sequence.
  std::optional<std::string> Convert(std::string_view input, bool whole) const {
    iconv(converter_, nullptr, nullptr, nullptr, nullptr);
    std::string output;
    char* in = const_cast<char*>(input.data());
    size_t in_left = input.size();
    while (in_left > 0) {
      char buffer[4096];
      char* out = buffer;
      size_t out_left = sizeof buffer;
      const size_t result = iconv(converter_, &in, &in_left, &out, &out_left);
      const int error = errno;
      output.append(buffer, out);
      if (result != static_cast<size_t>(-1) || error == E2BIG) continue;
      if (whole) return std::nullopt;
      const std::optional<std::string> fallback =
          error == EILSEQ && fallback_ != nullptr && in_left >= 2
              ? fallback_->Convert({in, 2}, true)
              : std::nullopt;
      output.append(fallback ? *fallback : replace_(*in));
      const size_t skip = fallback ? 2 : error == EINVAL ? in_left : std::min(unit_, in_left);
      in += skip;
      in_left -= skip;
    }
    return output;
  }

  iconv_t converter_;
  size_t unit_;
  Replacement replace_;
  const IconvConversion* fallback_;
};

const IconvConversion& IconvTextToUtf8() {
  static const IconvConversion conversion("GB18030", "UTF-8", 1, Utf8ReplacementOr936Euro);
  return conversion;
}
const IconvConversion& IconvUtf8ToText() {
  static const IconvConversion conversion("UTF-8", "GB18030", 1, TextReplacement);
  return conversion;
}
// Code page 950, and Big5-HKSCS for the pairs that 950 has no character for.
const IconvConversion& IconvBig5ToUtf8() {
  static const IconvConversion hong_kong("BIG5-HKSCS", "UTF-8", 1, Utf8Replacement);
  static const IconvConversion conversion("CP950", "UTF-8", 1, Utf8Replacement, &hong_kong);
  return conversion;
}
const IconvConversion& IconvUtf16ToUtf8(bool big_endian) {
  static const IconvConversion little("UTF-16LE", "UTF-8", 2, Utf8Replacement);
  static const IconvConversion big("UTF-16BE", "UTF-8", 2, Utf8Replacement);
  return big_endian ? big : little;
}

// The first 48 bytes of `bytes` in hex.
std::string Hex(std::string_view bytes) {
  std::string hex;
  for (unsigned char byte : bytes.substr(0, 48)) {
    hex += "0123456789ABCDEF"[byte >> 4];
    hex += "0123456789ABCDEF"[byte & 15];
    hex += ' ';
  }
  return bytes.size() > 48 ? hex + "... " : hex;
}

testing::AssertionResult SameOutput(const char* conversion, std::string_view input,
                                    std::string_view ours, std::string_view iconv) {
  if (ours == iconv) return testing::AssertionSuccess();
  const size_t difference =
      std::mismatch(ours.begin(), ours.end(), iconv.begin(), iconv.end()).first - ours.begin();
  const size_t from = difference - std::min<size_t>(difference, 12);
  return testing::AssertionFailure()
         << conversion << " of " << Hex(input) << "(" << input.size() << " bytes) gives from byte "
         << from << " " << Hex(ours.substr(from)) << "instead of " << Hex(iconv.substr(from));
}
testing::AssertionResult TextToUtf8AsIconv(std::string_view text) {
  return SameOutput("TextToUtf8", text, TextToUtf8(text), IconvTextToUtf8()(text));
}
testing::AssertionResult Utf8ToTextAsIconv(std::string_view utf8) {
  return SameOutput("Utf8ToText", utf8, Utf8ToText(utf8), IconvUtf8ToText()(utf8));
}
testing::AssertionResult Big5ToUtf8AsIconv(std::string_view big5) {
  return SameOutput("Big5ToUtf8", big5, Big5ToUtf8(big5), IconvBig5ToUtf8()(big5));
}
testing::AssertionResult Utf16ToUtf8AsIconv(std::string_view utf16, bool big_endian) {
  return SameOutput(big_endian ? "Utf16ToUtf8 (big-endian)" : "Utf16ToUtf8", utf16,
                    Utf16ToUtf8(utf16, big_endian), IconvUtf16ToUtf8(big_endian)(utf16));
}

std::string Utf8Of(char32_t code_point) {
  std::string utf8;
  if (code_point < 0x80) {
    utf8 += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    utf8 += static_cast<char>(0xC0 | code_point >> 6);
  } else if (code_point < 0x10000) {
    utf8 += static_cast<char>(0xE0 | code_point >> 12);
  } else {
    utf8 += static_cast<char>(0xF0 | code_point >> 18);
    utf8 += static_cast<char>(0x80 | (code_point >> 12 & 0x3F));
  }
  if (code_point >= 0x800) utf8 += static_cast<char>(0x80 | (code_point >> 6 & 0x3F));
  if (code_point >= 0x80) utf8 += static_cast<char>(0x80 | (code_point & 0x3F));
  return utf8;
}

TEST(CodePageIconvTest, EveryScalarValueThereAndBack) {
  // In runs of 4096 code points.
  for (char32_t first = 0; first < 0x110000; first += 0x1000) {
    std::string utf8;
    for (char32_t code_point = first; code_point < first + 0x1000; ++code_point) {
      if (code_point < 0xD800 || code_point > 0xDFFF) utf8 += Utf8Of(code_point);
    }
    ASSERT_TRUE(Utf8ToTextAsIconv(utf8));
    ASSERT_TRUE(TextToUtf8AsIconv(Utf8ToText(utf8)));
  }
}

TEST(CodePageIconvTest, EveryOneAndTwoByteSequence) {
  for (int first = 0; first < 256; ++first) {
    const std::string one(1, static_cast<char>(first));
    ASSERT_TRUE(TextToUtf8AsIconv(one));
    ASSERT_TRUE(Utf8ToTextAsIconv(one));
    ASSERT_TRUE(Big5ToUtf8AsIconv(one));
    for (int second = 0; second < 256; ++second) {
      const std::string two = one + static_cast<char>(second);
      ASSERT_TRUE(TextToUtf8AsIconv(two));
      ASSERT_TRUE(Utf8ToTextAsIconv(two));
      ASSERT_TRUE(Big5ToUtf8AsIconv(two));
    }
  }
}

TEST(CodePageIconvTest, EverySequenceOfTheFourByteShape) {
  // Each ends with a line feed, so that an invalid one does not take the
  // beginning of the next one along; in runs of 1260 sequences.
  for (int first = 0x81; first <= 0xFE; ++first) {
    for (int second = 0x30; second <= 0x39; ++second) {
      std::string run;
      for (int third = 0x81; third <= 0xFE; ++third) {
        for (int fourth = 0x30; fourth <= 0x39; ++fourth) {
          run += {static_cast<char>(first), static_cast<char>(second), static_cast<char>(third),
                  static_cast<char>(fourth), '\n'};
        }
      }
      if (TextToUtf8AsIconv(run)) continue;
      for (size_t i = 0; i < run.size(); i += 5) ASSERT_TRUE(TextToUtf8AsIconv(run.substr(i, 5)));
      FAIL() << "Only the run as a whole differs: " << TextToUtf8AsIconv(run).message();
    }
  }
}

// Random bytes drawn mostly from `alphabet`, 0 to `max_size` of them.
class RandomBytes {
 public:
  RandomBytes(std::string alphabet, size_t max_size)
      : alphabet_(std::move(alphabet)), max_size_(max_size) {}

  std::string operator()() {
    std::string bytes(std::uniform_int_distribution<size_t>(0, max_size_)(engine_), '\0');
    for (char& byte : bytes) {
      byte = Draw(8) == 0 ? static_cast<char>(Draw(256)) : alphabet_[Draw(alphabet_.size())];
    }
    return bytes;
  }
  size_t Draw(size_t bound) { return std::uniform_int_distribution<size_t>(0, bound - 1)(engine_); }

 private:
  std::mt19937_64 engine_{20240501};
  std::string alphabet_;
  size_t max_size_;
};

// The bytes that decide how GB18030 is read: ASCII and digits, 0x80, leads
// and trails, 7F and FF, and the leads of the four-byte ranges' edges.
const std::string kGb18030Alphabet =
    "a0139\x7F\x80\x81\x84\x8F\x90\xA1\xA2\xA5\xD6\xE3\xE4\xFE\xFF\x40\x31\x32\x36\x39";
// ASCII and line breaks, 0x80 and 0xFF, leads and trails at the edges of
// their ranges, and the leads of code page 950's and of the Hong Kong rows.
const std::string kBig5Alphabet =
    "a\n\r\x40\x7E\x7F\x80\x81\x87\x88\xA0\xA1\xA4\xC6\xC8\xF9\xFA\xFE\xFF\x62\xA3";
// Continuation bytes at their edges, leads of every length, and ASCII.
const std::string kUtf8Alphabet =
    "a\x80\x8F\x90\x9F\xA0\xBF\xC0\xC1\xC2\xDF\xE0\xE4\xED\xEE\xEF\xF0\xF4\xF5\xF8\xFC\xFE\xFF";

TEST(CodePageIconvTest, RandomMalformedInput) {
  RandomBytes text(kGb18030Alphabet, 12);
  RandomBytes utf8(kUtf8Alphabet, 12);
  RandomBytes big5(kBig5Alphabet, 12);
  for (int i = 0; i < 100000; ++i) {
    ASSERT_TRUE(TextToUtf8AsIconv(text()));
    ASSERT_TRUE(Utf8ToTextAsIconv(utf8()));
    ASSERT_TRUE(Big5ToUtf8AsIconv(big5()));
  }
}

// UTF-16 code units picked from ASCII, high and low surrogates at their
// edges, other characters, and U+FEFF, U+FFFE, U+FFFF.
std::string RandomUtf16(RandomBytes& random, bool big_endian, size_t max_units) {
  constexpr uint16_t kUnits[] = {0x0041, 0x00E9, 0x4E2D, 0xD800, 0xD83D, 0xDBFF, 0xDC00,
                                 0xDE00, 0xDFFF, 0xE000, 0xFEFF, 0xFFFE, 0xFFFF};
  std::string bytes;
  for (size_t n = random.Draw(max_units + 1); n > 0; --n) {
    const uint16_t unit =
        random.Draw(8) == 0 ? random.Draw(0x10000) : kUnits[random.Draw(std::size(kUnits))];
    bytes += static_cast<char>(big_endian ? unit >> 8 : unit & 0xFF);
    bytes += static_cast<char>(big_endian ? unit & 0xFF : unit >> 8);
  }
  if (random.Draw(4) == 0) bytes += 'x';  // an odd last byte
  return bytes;
}

TEST(CodePageIconvTest, Utf16EveryCodeUnitAndRandomSequences) {
  for (bool big_endian : {false, true}) {
    for (int unit = 0; unit < 0x10000; ++unit) {
      const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit);
      ASSERT_TRUE(Utf16ToUtf8AsIconv(big_endian ? std::string{high, low} : std::string{low, high},
                                     big_endian));
    }
    RandomBytes random("", 0);
    for (int i = 0; i < 50000; ++i) {
      ASSERT_TRUE(Utf16ToUtf8AsIconv(RandomUtf16(random, big_endian, 6), big_endian));
    }
  }
}

// Cuts `input` into random pieces and appends each with `append` after what
// the piece before it left over; the result must be `whole`.
template <typename Append>
testing::AssertionResult PiecesGiveTheWhole(std::string_view input, std::string_view whole,
                                            RandomBytes& random, Append append) {
  std::string out, rest;
  size_t start = 0;
  while (start < input.size()) {
    const size_t size = std::min(input.size() - start, 1 + random.Draw(random.Draw(2) ? 8 : 9000));
    rest.append(input.substr(start, size));
    start += size;
    const bool at_end = start == input.size();
    const size_t used = append(rest, at_end, out);
    if (used > rest.size() || rest.size() - used > (at_end ? 0 : 3)) {
      return testing::AssertionFailure() << "used " << used << " of " << Hex(rest);
    }
    rest.erase(0, used);
  }
  return SameOutput("appending in pieces", input, out, whole);
}

TEST(CodePageIconvTest, PiecesGiveWhatTheWholeGives) {
  RandomBytes text(kGb18030Alphabet, 20000);
  for (int i = 0; i < 200; ++i) {
    const std::string input = text();
    ASSERT_TRUE(PiecesGiveTheWhole(input, TextToUtf8(input), text, AppendTextAsUtf8));
  }
  RandomBytes big5(kBig5Alphabet, 20000);
  for (int i = 0; i < 200; ++i) {
    const std::string input = big5();
    ASSERT_TRUE(PiecesGiveTheWhole(input, Big5ToUtf8(input), big5, AppendBig5AsUtf8));
  }
  for (bool big_endian : {false, true}) {
    RandomBytes random("", 0);
    for (int i = 0; i < 200; ++i) {
      const std::string input = RandomUtf16(random, big_endian, 10000);
      ASSERT_TRUE(
          PiecesGiveTheWhole(input, Utf16ToUtf8(input, big_endian), random,
                             [big_endian](std::string_view bytes, bool at_end, std::string& out) {
                               return AppendUtf16AsUtf8(bytes, big_endian, at_end, out);
                             }));
    }
  }
}

TEST(CodePageIconvTest, LongMixedTextAsIconv) {
  // Long enough to cross the codec's blocks in every way.
  RandomBytes text(kGb18030Alphabet + "abcdefgh\xB1\xCA\xBC\xC7\xD6\xD0\xCE\xC4", 30000);
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(TextToUtf8AsIconv(text()));
  RandomBytes big5(kBig5Alphabet + "abcdefgh\xA4\xA4\xA4\xE5\xA4\x40\x88\x62\x87\x40", 30000);
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(Big5ToUtf8AsIconv(big5()));
}

}  // namespace
}  // namespace textops
