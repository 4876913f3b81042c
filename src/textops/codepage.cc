#include "textops/codepage.h"

#include <errno.h>
#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace textops {
namespace {

constexpr std::string_view kUtf8Replacement = "\xEF\xBF\xBD";  // U+FFFD

// What an invalid or incomplete sequence that starts with `byte` becomes.
using Replacement = std::string_view (*)(char byte);
std::string_view Utf8Replacement(char) { return kUtf8Replacement; }
std::string_view TextReplacement(char) { return "?"; }
// Code page 936 has the euro sign as the single byte 0x80, which GB18030
// leaves out (it has the sign as A2 E3).
std::string_view Utf8ReplacementOr936Euro(char byte) {
  return byte == '\x80' ? "\xE2\x82\xAC" : kUtf8Replacement;
}

// Converts `input` from `from` to `to` with iconv. An invalid sequence is
// skipped by `unit` bytes and an incomplete one at the end is dropped; each
// gives `replace` of its first byte in the output.
std::string Convert(std::string_view input, const char* from, const char* to, size_t unit,
                    Replacement replace) {
  std::string output;
  if (input.empty()) return output;
  iconv_t converter = iconv_open(to, from);
  if (converter == reinterpret_cast<iconv_t>(-1)) return output;

  output.resize(input.size() + input.size() / 2 + 16);
  char* in = const_cast<char*>(input.data());
  size_t in_left = input.size();
  size_t written = 0;
  while (in_left > 0) {
    char* out = output.data() + written;
    size_t out_left = output.size() - written;
    const size_t result = iconv(converter, &in, &in_left, &out, &out_left);
    written = output.size() - out_left;
    if (result != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      output.resize(output.size() * 2);
      continue;
    }
    // EILSEQ or EINVAL: replace the bad sequence and go on after it.
    const std::string_view replacement = replace(*in);
    if (output.size() - written < replacement.size()) output.resize(output.size() * 2);
    output.replace(written, replacement.size(), replacement);
    written += replacement.size();
    const size_t skip = errno == EINVAL ? in_left : std::min(unit, in_left);
    in += skip;
    in_left -= skip;
  }
  iconv_close(converter);
  output.resize(written);
  return output;
}

// IsValidUtf8 runs a DFA over the bytes in the shift-based form: the entry of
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

std::string TextToUtf8(std::string_view text) {
  return Convert(text, "GB18030", "UTF-8", 1, Utf8ReplacementOr936Euro);
}

std::string Utf8ToText(std::string_view utf8) {
  return Convert(utf8, "UTF-8", "GB18030", 1, TextReplacement);
}

std::string TextToUtf8Bytes(std::string_view text) {
  std::string bytes = TextToUtf8(text);
  if (!bytes.empty()) bytes.push_back('\0');
  return bytes;
}

std::string Utf8BytesToText(std::string_view bytes) {
  return Utf8ToText(bytes.substr(0, bytes.find('\0')));
}

std::string Utf16ToUtf8(std::string_view bytes, bool big_endian) {
  return Convert(bytes, big_endian ? "UTF-16BE" : "UTF-16LE", "UTF-8", 2, Utf8Replacement);
}

size_t AppendTextAsUtf8(std::string_view text, bool at_end, std::string& out) {
  size_t take = text.size();
  if (!at_end) {
    // A byte below 0x30 is never part of a longer sequence, so the text
    // converts the same in two parts cut after it, unless a digit comes
    // before it: iconv takes a lead byte and a digit at the end for the
    // start of a four-byte form cut short.
    take = 0;
    for (size_t at = text.size(); at > 0; --at) {
      const auto byte = static_cast<unsigned char>(text[at - 1]);
      if (byte < 0x30 && (at == 1 || text[at - 2] < '0' || text[at - 2] > '9')) {
        take = at;
        break;
      }
    }
  }
  out.append(TextToUtf8(text.substr(0, take)));
  return take;
}

size_t AppendUtf16AsUtf8(std::string_view bytes, bool big_endian, bool at_end, std::string& out) {
  size_t take = bytes.size();
  if (!at_end) {
    take -= take % 2;
    if (take >= 2) {
      const auto high = static_cast<unsigned char>(bytes[take - (big_endian ? 2 : 1)]);
      if (high >= 0xD8 && high <= 0xDB) take -= 2;  // a surrogate pair may go on
    }
  }
  out.append(Utf16ToUtf8(bytes.substr(0, take), big_endian));
  return take;
}

bool IsValidUtf8(std::string_view bytes) {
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

}  // namespace textops
