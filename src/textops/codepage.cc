#include "textops/codepage.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>

#ifdef TEXTOPS_HAVE_SIMDJSON
#include <simdjson.h>
#endif

#include "textops/utf8_internal.h"

namespace textops {
namespace {

#include "textops/big5_tables.inc"
#include "textops/gb18030_tables.inc"

// The four-byte index of U+10000 (90 30 81 30); from there on the four-byte
// forms run through the supplementary planes in order.
constexpr uint32_t kSupplementaryIndex = 0x2E248;

constexpr char32_t kReplacementCharacter = 0xFFFD;
constexpr char32_t kEuroSign = 0x20AC;

// One character read from the front of some bytes: its code point, and the
// number of bytes it takes. An invalid sequence reads as kInvalid, which takes
// one byte (one code unit in UTF-16): the bytes after it are read again. A
// character that the end of the bytes cuts short reads as kInvalid of size 0.
constexpr char32_t kInvalid = 0xFFFFFFFF;
struct Character {
  char32_t code_point;
  size_t size;
};

// Code page 936 has the euro sign as the single byte 0x80, which GB18030
// leaves out (it has the sign as A2 E3).
char32_t TextReplacement(unsigned char first_byte) {
  return first_byte == 0x80 ? kEuroSign : kReplacementCharacter;
}

// Writes the UTF-8 form of `code_point` at `out` and returns its end.
char* WriteUtf8(char32_t code_point, char* out) {
  if (code_point < 0x80) {
    *out++ = static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    *out++ = static_cast<char>(0xC0 | code_point >> 6);
    *out++ = static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    *out++ = static_cast<char>(0xE0 | code_point >> 12);
    *out++ = static_cast<char>(0x80 | (code_point >> 6 & 0x3F));
    *out++ = static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | code_point >> 18);
    *out++ = static_cast<char>(0x80 | (code_point >> 12 & 0x3F));
    *out++ = static_cast<char>(0x80 | (code_point >> 6 & 0x3F));
    *out++ = static_cast<char>(0x80 | (code_point & 0x3F));
  }
  return out;
}

// GB18030 decoding.

char32_t TwoByteCodePoint(unsigned lead, unsigned trail) {
  return kTwoByteCodePoints[(lead - 0x81) * 192 + trail - 0x40];
}

char32_t FourByteCodePoint(uint32_t index) {
  if (index >= kSupplementaryIndex) {
    const char32_t code_point = index - kSupplementaryIndex + 0x10000;
    return code_point <= 0x10FFFF ? code_point : kInvalid;
  }
  const FourByteRange* range =
      std::upper_bound(std::begin(kFourByteRanges), std::end(kFourByteRanges), index,
                       [](uint32_t i, const FourByteRange& r) { return i < r.index; }) -
      1;
  return range->code_point == 0 ? kInvalid : range->code_point + (index - range->index);
}

// The UTF-8 of the two-byte forms of characters from U+0800 to U+FFFD, most
// of a Chinese text, ready to copy: three bytes, and a fourth that the next
// character overwrites. All zero for the other forms.
using PairUtf8Table = std::array<Gb18030PairUtf8, std::size(kTwoByteCodePoints)>;

const PairUtf8Table& TwoByteUtf8() {
  static const PairUtf8Table table = [] {
    PairUtf8Table utf8{};
    for (size_t i = 0; i < utf8.size(); ++i) {
      const char32_t code_point = kTwoByteCodePoints[i];
      // Below U+0800 are also the indices of supplementary characters.
      if (code_point < 0x800 || code_point > 0xFFFD) continue;
      utf8[i] = {static_cast<char>(0xE0 | code_point >> 12),
                 static_cast<char>(0x80 | (code_point >> 6 & 0x3F)),
                 static_cast<char>(0x80 | (code_point & 0x3F)), 0};
    }
    return utf8;
  }();
  return table;
}

bool IsByteIn(unsigned char byte, unsigned first, unsigned last) {
  return byte - first <= last - first;
}

// Reads the character at `in`, before `end`, of GB18030: one byte below 0x80;
// two bytes, a lead 81..FE and a trail 40..7E or 80..FE; or four bytes
// 81..FE, 30..39, 81..FE, 30..39. A lead and a digit take four bytes even
// where the third and fourth are wrong, so that is cut short at the end.
Character ReadGb18030(const unsigned char* in, const unsigned char* end) {
  const unsigned lead = in[0];
  if (lead < 0x80) return {lead, 1};
  if (lead == 0x80 || lead == 0xFF) return {kInvalid, 1};
  if (end - in < 2) return {kInvalid, 0};
  const unsigned second = in[1];
  if (IsByteIn(second, 0x30, 0x39)) {
    if (end - in < 4) return {kInvalid, 0};
    if (!IsByteIn(in[2], 0x81, 0xFE) || !IsByteIn(in[3], 0x30, 0x39)) return {kInvalid, 1};
    const uint32_t index =
        ((lead - 0x81) * 10 + second - 0x30) * 1260 + (in[2] - 0x81) * 10 + in[3] - 0x30;
    const char32_t code_point = FourByteCodePoint(index);
    return {code_point, code_point == kInvalid ? size_t{1} : 4};
  }
  if (second < 0x40) return {kInvalid, 1};
  const char32_t value = TwoByteCodePoint(lead, second);
  if (value == 0) return {kInvalid, 1};
  if (value <= std::size(kTwoByteSupplementary)) return {kTwoByteSupplementary[value - 1], 2};
  return {value, 2};
}

// GB18030 encoding: the inverse of the decoding, with the two-byte form where
// a character has two forms.

// A GB18030 form packed into an integer, its first byte highest: one byte
// below 0x100, two below 0x10000, four above.
using Form = uint32_t;

Form FourByteForm(uint32_t index) {
  const uint32_t fourth = index % 10, third = index / 10 % 126, second = index / 1260 % 10,
                 lead = index / 12600;
  return (0x81 + lead) << 24 | (0x30 + second) << 16 | (0x81 + third) << 8 | (0x30 + fourth);
}

// The forms of the characters with two-byte or four-byte forms below U+10000
// (0 for the few private-use characters without one), and the two-byte forms
// of kTwoByteSupplementary.
struct EncodingTables {
  EncodingTables() {
    for (size_t i = 0; i + 1 < std::size(kFourByteRanges); ++i) {
      const FourByteRange& range = kFourByteRanges[i];
      if (range.code_point == 0) continue;
      for (uint32_t index = range.index; index < kFourByteRanges[i + 1].index; ++index) {
        bmp[range.code_point + (index - range.index)] = FourByteForm(index);
      }
    }
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
      for (unsigned trail = 0x40; trail <= 0xFF; ++trail) {
        const char32_t value = TwoByteCodePoint(lead, trail);
        const Form form = lead << 8 | trail;
        if (value > std::size(kTwoByteSupplementary)) {
          bmp[value] = form;
        } else if (value != 0) {
          supplementary[value - 1] = form;
        }
      }
    }
  }
  std::array<Form, 0x10000> bmp{};
  std::array<Form, std::size(kTwoByteSupplementary)> supplementary{};
};

const EncodingTables& Encoding() {
  static const EncodingTables tables;
  return tables;
}

// Returns the GB18030 form of the scalar value `code_point` from U+0080 on, or
// 0 if it has none.
Form Gb18030Form(char32_t code_point) {
  if (code_point < 0x10000) return Encoding().bmp[code_point];
  const uint32_t* exception =
      std::find(std::begin(kTwoByteSupplementary), std::end(kTwoByteSupplementary), code_point);
  if (exception != std::end(kTwoByteSupplementary)) {
    return Encoding().supplementary[exception - std::begin(kTwoByteSupplementary)];
  }
  return FourByteForm(code_point - 0x10000 + kSupplementaryIndex);
}

char* WriteForm(Form form, char* out) {
  if (form > 0xFFFF) {
    *out++ = static_cast<char>(form >> 24);
    *out++ = static_cast<char>(form >> 16);
  }
  if (form > 0xFF) *out++ = static_cast<char>(form >> 8);
  *out++ = static_cast<char>(form);
  return out;
}

// UTF-8 and UTF-16 decoding.

// Reads the character at `in`, before `end`, of UTF-8. Lead bytes F5..FD
// announce longer forms, which are invalid, but a lead byte followed only by
// continuation bytes up to the end is a character cut short, whatever it
// announces.
Character ReadUtf8(const unsigned char* in, const unsigned char* end) {
  const unsigned lead = in[0];
  if (lead < 0x80) return {lead, 1};
  const size_t size = lead < 0xC2   ? 0
                      : lead < 0xE0 ? 2
                      : lead < 0xF0 ? 3
                      : lead < 0xF8 ? 4
                      : lead < 0xFC ? 5
                      : lead < 0xFE ? 6
                                    : 0;
  if (size == 0) return {kInvalid, 1};
  const bool complete = static_cast<size_t>(end - in) >= size;
  const unsigned char* const stop = complete ? in + size : end;
  char32_t code_point = lead & (0x7F >> size);
  for (const unsigned char* next = in + 1; next < stop; ++next) {
    if ((*next & 0xC0) != 0x80) return {kInvalid, 1};
    code_point = code_point << 6 | (*next & 0x3F);
  }
  if (!complete) return {kInvalid, 0};
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (size > 4 || code_point < kSmallest[size] || (code_point >= 0xD800 && code_point <= 0xDFFF) ||
      code_point > 0x10FFFF) {
    return {kInvalid, 1};
  }
  return {code_point, size};
}

unsigned ReadUtf16Unit(const unsigned char* in, bool big_endian) {
  return big_endian ? in[0] << 8 | in[1] : in[1] << 8 | in[0];
}

// Reads the character at `in`, before `end`, of UTF-16: a code unit, or a
// high and a low surrogate. A lone surrogate is invalid.
Character ReadUtf16(const unsigned char* in, const unsigned char* end, bool big_endian) {
  if (end - in < 2) return {kInvalid, 0};
  const unsigned unit = ReadUtf16Unit(in, big_endian);
  if (unit < 0xD800 || unit > 0xDFFF) return {unit, 2};
  if (unit >= 0xDC00) return {kInvalid, 2};
  if (end - in < 4) return {kInvalid, 0};
  const unsigned low = ReadUtf16Unit(in + 2, big_endian);
  if (low < 0xDC00 || low > 0xDFFF) return {kInvalid, 2};
  return {0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), 4};
}

// Decoding into UTF-8, in blocks: each block of the input is decoded into a
// buffer on the stack, which is then appended to the output. No character
// takes more than 3 bytes of UTF-8 per byte of its input.
constexpr size_t kBlockSize = 4096;
constexpr size_t kBlockOutput = 3 * (kBlockSize + 16);

// Where decoding a block stopped, in the input and in the block's output.
// `cut` when it stopped before a character cut short by the end of the input.
struct BlockEnd {
  const unsigned char* in;
  char* out;
  bool cut;
};

// Writes the UTF-8 of `c`, read at `in`, to `out`, where `replacement` is the
// code point of an invalid or cut-short sequence. Returns the block's end so
// far, cut when `c` is cut short and `at_end` is false.
BlockEnd WriteCharacter(const Character& c, const unsigned char* in, const unsigned char* end,
                        bool at_end, char32_t replacement, char* out) {
  if (c.size == 0) {
    if (!at_end) return {in, out, true};
    return {end, WriteUtf8(replacement, out), false};
  }
  return {in + c.size, WriteUtf8(c.code_point == kInvalid ? replacement : c.code_point, out),
          false};
}

// Copies the bytes below 0x80 at the front of `in`, up to 8 of them, to `out`
// (which has room for 8). Returns how many it copied; there are 8 bytes.
size_t CopyAscii8(const unsigned char* in, char* out) {
  uint64_t word;
  std::memcpy(&word, in, 8);
  std::memcpy(out, in, 8);
  const uint64_t high_bits = word & 0x8080808080808080;
  if (high_bits == 0) return 8;
  return (std::endian::native == std::endian::little ? std::countr_zero(high_bits)
                                                     : std::countl_zero(high_bits)) /
         8;
}

// Decodes from `in` into UTF-8 at `out` while `in` is before `stop`: runs of
// ASCII 8 bytes at a time, and what starts with a byte from 0x80 on through
// `decode_other(in, out)`, which moves both past what it decodes and returns
// false when it stops before a character cut short.
template <typename DecodeOther>
BlockEnd DecodeAsciiAndOther(const unsigned char* in, const unsigned char* stop,
                             const unsigned char* end, char* out, DecodeOther decode_other) {
  while (in < stop) {
    if (end - in >= 8) {
      const size_t ascii = CopyAscii8(in, out);
      in += ascii;
      out += ascii;
      if (ascii == 8) continue;
      if (in >= stop) break;
    } else if (*in < 0x80) {
      *out++ = static_cast<char>(*in++);
      continue;
    }
    if (!decode_other(in, out)) return {in, out, true};
  }
  return {in, out, false};
}

// Decodes GB18030 from `in` into UTF-8 at `out` while `in` is before `stop`,
// runs of two-byte forms of characters from U+0800 straight through the
// table.
BlockEnd DecodeTextBlock(const unsigned char* in, const unsigned char* stop,
                         const unsigned char* end, bool at_end, char* out) {
  const Gb18030PairUtf8* const pairs = TwoByteUtf8().data();
  return DecodeAsciiAndOther(in, stop, end, out, [=](const unsigned char*& in, char*& out) {
    AppendGb18030Pairs(pairs, in, std::min(stop, end - 1), out);
    if (in >= stop || *in < 0x80) return true;
    const BlockEnd next =
        WriteCharacter(ReadGb18030(in, end), in, end, at_end, TextReplacement(*in), out);
    in = next.in;
    out = next.out;
    return !next.cut;
  });
}

BlockEnd DecodeUtf8Block(const unsigned char* in, const unsigned char* stop,
                         const unsigned char* end, bool at_end, char* out) {
  return DecodeAsciiAndOther(in, stop, end, out, [=](const unsigned char*& in, char*& out) {
    const BlockEnd next =
        WriteCharacter(ReadUtf8(in, end), in, end, at_end, kReplacementCharacter, out);
    in = next.in;
    out = next.out;
    return !next.cut;
  });
}

BlockEnd DecodeUtf16Block(const unsigned char* in, const unsigned char* stop,
                          const unsigned char* end, bool at_end, bool big_endian, char* out) {
  while (in < stop) {
    const BlockEnd next =
        WriteCharacter(ReadUtf16(in, end, big_endian), in, end, at_end, kReplacementCharacter, out);
    if (next.cut) return next;
    in = next.in;
    out = next.out;
  }
  return {in, out, false};
}

// Appends to `out` the UTF-8 that `decode_block(in, stop, end, out)` writes
// for `input`, block by block, and returns the number of bytes decoded.
template <typename DecodeBlock>
size_t AppendDecoded(std::string_view input, std::string& out, DecodeBlock decode_block) {
  char buffer[kBlockOutput];
  const auto* const begin = reinterpret_cast<const unsigned char*>(input.data());
  const auto* const end = begin + input.size();
  const unsigned char* in = begin;
  while (in < end) {
    const unsigned char* stop = in + std::min<size_t>(end - in, kBlockSize);
    const BlockEnd block = decode_block(in, stop, end, buffer);
    out.append(buffer, block.out);
    in = block.in;
    if (block.cut) break;
  }
  return in - begin;
}

// Big5 decoding.

using Big5Utf8Table = std::array<Big5PairUtf8, std::size(kBig5CodePoints)>;

const Big5Utf8Table& Big5Utf8() {
  static const Big5Utf8Table table = [] {
    Big5Utf8Table utf8{};
    for (size_t i = 0; i < utf8.size(); ++i) {
      const char32_t value = kBig5CodePoints[i];
      if (value == 0) continue;
      char* const start = utf8[i].bytes.data();
      // The two code points of a double are below U+0800: 4 bytes in all.
      char* const end =
          value <= std::size(kBig5Doubles)
              ? WriteUtf8(kBig5Doubles[value - 1][1], WriteUtf8(kBig5Doubles[value - 1][0], start))
              : WriteUtf8(value, start);
      utf8[i].size = static_cast<unsigned char>(end - start);
    }
    return utf8;
  }();
  return table;
}

// Decodes Big5 from `in` into UTF-8 at `out` while `in` is before `stop`.
BlockEnd DecodeBig5Block(const unsigned char* in, const unsigned char* stop,
                         const unsigned char* end, bool at_end, char* out) {
  const Big5PairUtf8* const pairs = Big5Utf8().data();
  return DecodeAsciiAndOther(in, stop, end, out, [=](const unsigned char*& in, char*& out) {
    const unsigned lead = *in;
    if (lead == 0x80) {
      out = WriteUtf8(0x80, out);
      ++in;
      return true;
    }
    if (lead != 0xFF && end - in < 2) {
      if (!at_end) return false;
      out = WriteUtf8(kReplacementCharacter, out);
      in = end;
      return true;
    }
    const Big5PairUtf8* const pair =
        lead == 0xFF || in[1] < 0x40 ? nullptr : &pairs[(lead - 0x81) * 192 + in[1] - 0x40];
    if (pair == nullptr || pair->size == 0) {
      out = WriteUtf8(kReplacementCharacter, out);
      ++in;
      return true;
    }
    std::memcpy(out, pair->bytes.data(), pair->bytes.size());
    out += pair->size;
    in += 2;
    return true;
  });
}

// IsValidUtf8Dfa runs a DFA over the bytes in the shift-based form: the entry of
// a byte packs the next state of every state as a shift amount, so each byte
// costs one load and one shift, with no branch. States are multiples of 6.
enum Utf8State : uint64_t {
  kAccept = 0,  // between characters
  kReject = 6,
  kNeed1 = 12,  // 1 continuation byte to go
  kNeed2 = 18,
  kNeed3 = 24,
  kAfterE0 = 30,  // the next byte is A0..BF: no overlong forms
  kAfterED = 36,  // 80..9F: no surrogates
  kAfterF0 = 42,  // 90..BF: no overlong forms
  kAfterF4 = 48,  // 80..8F: nothing above U+10FFFF
};

constexpr std::array<uint64_t, 256> MakeUtf8Transitions() {
  std::array<uint64_t, 256> table{};
  // Every state goes to kReject unless a rule below says otherwise.
  for (uint64_t& entry : table) {
    for (uint64_t state = kAccept; state <= kAfterF4; state += 6) {
      entry |= uint64_t{kReject} << state;
    }
  }
  const auto rule = [&table](int first, int last, uint64_t from, uint64_t to) {
    for (int byte = first; byte <= last; ++byte) {
      table[byte] = (table[byte] & ~(uint64_t{63} << from)) | to << from;
    }
  };
  rule(0x00, 0x7F, kAccept, kAccept);
  rule(0xC2, 0xDF, kAccept, kNeed1);
  rule(0xE0, 0xE0, kAccept, kAfterE0);
  rule(0xE1, 0xEC, kAccept, kNeed2);
  rule(0xED, 0xED, kAccept, kAfterED);
  rule(0xEE, 0xEF, kAccept, kNeed2);
  rule(0xF0, 0xF0, kAccept, kAfterF0);
  rule(0xF1, 0xF3, kAccept, kNeed3);
  rule(0xF4, 0xF4, kAccept, kAfterF4);
  rule(0x80, 0xBF, kNeed1, kAccept);
  rule(0x80, 0xBF, kNeed2, kNeed1);
  rule(0x80, 0xBF, kNeed3, kNeed2);
  rule(0xA0, 0xBF, kAfterE0, kNeed1);
  rule(0x80, 0x9F, kAfterED, kNeed1);
  rule(0x90, 0xBF, kAfterF0, kNeed2);
  rule(0x80, 0x8F, kAfterF4, kNeed2);
  return table;
}
constexpr std::array<uint64_t, 256> kUtf8Transitions = MakeUtf8Transitions();

uint64_t NextUtf8State(uint64_t state, char byte) {
  return kUtf8Transitions[static_cast<unsigned char>(byte)] >> (state & 63);
}

}  // namespace

size_t AppendTextAsUtf8(std::string_view text, bool at_end, std::string& out) {
  return AppendDecoded(
      text, out,
      [at_end](const unsigned char* in, const unsigned char* stop, const unsigned char* end,
               char* block_out) { return DecodeTextBlock(in, stop, end, at_end, block_out); });
}

const Gb18030PairUtf8* Gb18030PairsAsUtf8() { return TwoByteUtf8().data(); }

DecodedCharacter DecodeTextCharacter(std::string_view text, bool at_end, char* out) {
  const auto* const in = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = in + text.size();
  const BlockEnd next =
      WriteCharacter(ReadGb18030(in, end), in, end, at_end, TextReplacement(*in), out);
  return {static_cast<size_t>(next.in - in), next.out};
}

std::string TextToUtf8(std::string_view text) {
  std::string utf8;
  utf8.reserve(text.size() + text.size() / 2);
  AppendTextAsUtf8(text, true, utf8);
  return utf8;
}

size_t AppendBig5AsUtf8(std::string_view big5, bool at_end, std::string& out) {
  return AppendDecoded(
      big5, out,
      [at_end](const unsigned char* in, const unsigned char* stop, const unsigned char* end,
               char* block_out) { return DecodeBig5Block(in, stop, end, at_end, block_out); });
}

size_t AppendUtf8Repaired(std::string_view bytes, bool at_end, std::string& out) {
  return AppendDecoded(
      bytes, out,
      [at_end](const unsigned char* in, const unsigned char* stop, const unsigned char* end,
               char* block_out) { return DecodeUtf8Block(in, stop, end, at_end, block_out); });
}

std::string Big5ToUtf8(std::string_view big5) {
  std::string utf8;
  utf8.reserve(big5.size() + big5.size() / 2);
  AppendBig5AsUtf8(big5, true, utf8);
  return utf8;
}

const Big5PairUtf8* Big5PairsAsUtf8() { return Big5Utf8().data(); }

std::string Utf8ToText(std::string_view utf8) {
  // No character takes more than 2 bytes of GB18030 per byte of its UTF-8.
  std::string text(2 * utf8.size(), '\0');
  const auto* in = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* const end = in + utf8.size();
  char* out = text.data();
  while (in < end) {
    if (*in < 0x80) {
      *out++ = static_cast<char>(*in++);
      continue;
    }
    const Character c = ReadUtf8(in, end);
    const Form form = c.code_point == kInvalid ? 0 : Gb18030Form(c.code_point);
    if (form != 0) {
      out = WriteForm(form, out);
      in += c.size;
    } else {
      // A character without a form counts as invalid: its first byte is skipped.
      *out++ = '?';
      in = c.size == 0 ? end : in + 1;
    }
  }
  text.resize(out - text.data());
  return text;
}

std::string TextToUtf8Bytes(std::string_view text) {
  std::string bytes = TextToUtf8(text);
  if (!bytes.empty()) bytes.push_back('\0');
  return bytes;
}

std::string Utf8BytesToText(std::string_view bytes) {
  return Utf8ToText(bytes.substr(0, bytes.find('\0')));
}

size_t AppendUtf16AsUtf8(std::string_view bytes, bool big_endian, bool at_end, std::string& out) {
  return AppendDecoded(bytes, out,
                       [at_end, big_endian](const unsigned char* in, const unsigned char* stop,
                                            const unsigned char* end, char* block_out) {
                         return DecodeUtf16Block(in, stop, end, at_end, big_endian, block_out);
                       });
}

std::string Utf16ToUtf8(std::string_view bytes, bool big_endian) {
  std::string utf8;
  utf8.reserve(bytes.size() / 2 * 3);
  AppendUtf16AsUtf8(bytes, big_endian, true, utf8);
  return utf8;
}

std::u16string TextToUtf16(std::string_view text) {
  const std::string utf8 = TextToUtf8(text);
  std::u16string utf16;
  utf16.reserve(utf8.size());
  const auto* in = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* const end = in + utf8.size();
  while (in < end) {
    // TextToUtf8 writes only well-formed UTF-8.
    const Character c = ReadUtf8(in, end);
    in += c.size;
    if (c.code_point < 0x10000) {
      utf16.push_back(static_cast<char16_t>(c.code_point));
    } else {
      utf16.push_back(static_cast<char16_t>(0xD800 + ((c.code_point - 0x10000) >> 10)));
      utf16.push_back(static_cast<char16_t>(0xDC00 + (c.code_point & 0x3FF)));
    }
  }
  return utf16;
}

std::string Utf16ToText(std::u16string_view utf16) {
  std::string bytes;  // little-endian
  bytes.reserve(2 * utf16.size());
  for (char16_t unit : utf16) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return Utf8ToText(Utf16ToUtf8(bytes, false));
}

std::vector<std::string> ArgumentTexts(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(Utf8ToText(argv[i]));
  return arguments;
}

#ifdef _WIN32
std::vector<std::string> ArgumentTexts(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) {
    arguments.push_back(Utf16ToText(reinterpret_cast<const char16_t*>(argv[i])));
  }
  return arguments;
}
#endif

namespace internal {

bool IsValidUtf8Dfa(std::string_view bytes) {
  // Two walks side by side, one from a character start near the middle, keep
  // the processor busy while each waits for its previous state. A first half
  // that ends inside a character ends outside kAccept.
  size_t middle = bytes.size() / 2;
  while (middle < bytes.size() && (static_cast<unsigned char>(bytes[middle]) & 0xC0) == 0x80) {
    ++middle;
  }
  const std::string_view first = bytes.substr(0, middle), second = bytes.substr(middle);
  uint64_t first_state = kAccept, second_state = kAccept;
  const size_t both = std::min(first.size(), second.size());
  for (size_t i = 0; i < both; ++i) {
    first_state = NextUtf8State(first_state, first[i]);
    second_state = NextUtf8State(second_state, second[i]);
  }
  for (size_t i = both; i < first.size(); ++i) first_state = NextUtf8State(first_state, first[i]);
  for (size_t i = both; i < second.size(); ++i)
    second_state = NextUtf8State(second_state, second[i]);
  return (first_state & 63) == kAccept && (second_state & 63) == kAccept;
}

}  // namespace internal

bool IsValidUtf8(std::string_view bytes) {
#ifdef TEXTOPS_HAVE_SIMDJSON
  return simdjson::validate_utf8(bytes.data(), bytes.size());
#else
  static const auto validate =
      internal::CpuHasSsse3() ? internal::IsValidUtf8Ssse3 : internal::IsValidUtf8Dfa;
  return validate(bytes);
#endif
}

}  // namespace textops
