/*
 * Encodes bytes to Base64 and decodes Base64 given in pieces, choosing once per process between
 * the scalar routines here and the AVX2 ones by a processor check. The encoder turns each whole
 * group of 3 bytes into 4 characters with two look-ups in a 4096-entry table of character pairs,
 * then pads the last 1 or 2 bytes. Base64Decoder::Decode alternates a fast block step with
 * DecodeGroup, which reads one character at a time and handles whitespace, padding and refusals.
 * The decoder's fields carry an unfinished group from one piece to the next, so a group may be cut
 * across calls.
 */
#include "conversion/base64.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "conversion/base64_internal.h"

namespace conversion {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The two characters of every 12-bit value: a group of 3 bytes takes two
// look-ups.
using CharacterPair = std::array<char, 2>;
constexpr std::array<CharacterPair, 4096> MakeCharacterPairs() {
  std::array<CharacterPair, 4096> pairs{};
  for (size_t bits = 0; bits < pairs.size(); ++bits) {
    // The high 6 bits pick the first character and the low 6 bits the second: 65 (binary 000001
    // 000001) gives "BB".
    pairs[bits] = {kAlphabet[bits >> 6], kAlphabet[bits & 63]};
  }
  return pairs;
}
constexpr std::array<CharacterPair, 4096> kCharacterPairs = MakeCharacterPairs();

// What each byte is to the decoder: its 6-bit value, or one of these.
constexpr uint8_t kPad = 64, kSpace = 65, kRefused = 66;
constexpr std::array<uint8_t, 256> MakeDecodingTable() {
  std::array<uint8_t, 256> table{};
  // Any byte that the loops below leave unset stays refused, so only the alphabet, "=", and space,
  // tab, CR and LF are taken.
  table.fill(kRefused);
  for (uint8_t value = 0; value < 64; ++value) {
    table[static_cast<unsigned char>(kAlphabet[value])] = value;
  }
  table['='] = kPad;
  for (const char space : {' ', '\t', '\r', '\n'})
    table[static_cast<unsigned char>(space)] = kSpace;
  return table;
}
constexpr std::array<uint8_t, 256> kDecodingTable = MakeDecodingTable();

uint8_t DecodingValue(char character) {
  return kDecodingTable[static_cast<unsigned char>(character)];
}

}  // namespace

namespace internal {

char* EncodeBase64Scalar(std::string_view bytes, char* out) {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t size = bytes.size();
  const size_t groups = size / 3;
  for (size_t i = 0; i < groups; ++i, in += 3, out += 4) {
    // The 24 bits split into two 12-bit halves, each one pair look-up: "Man" gives 0x4D616E, so
    // 0x4D6 and 0x16E, which give "TWFu".
    const uint32_t bits = uint32_t{in[0]} << 16 | uint32_t{in[1]} << 8 | in[2];
    std::memcpy(out, kCharacterPairs[bits >> 12].data(), 2);
    std::memcpy(out + 2, kCharacterPairs[bits & 0xFFF].data(), 2);
  }
  // The last 1 or 2 bytes, as if padded with zero bytes, then "=".
  if (size % 3 != 0) {
    // One byte "M" (0x4D) gives 19 "T", then (1 << 4) = 16 "Q", then "==", so "TQ==".
    const unsigned b0 = in[0];
    const unsigned b1 = size % 3 == 2 ? in[1] : 0;
    out[0] = kAlphabet[b0 >> 2];
    out[1] = kAlphabet[(b0 & 3) << 4 | b1 >> 4];
    out[2] = size % 3 == 2 ? kAlphabet[(b1 & 15) << 2] : '=';
    out[3] = '=';
    out += 4;
  }
  return out;
}

void DecodeBase64BlocksScalar(const char*& in, const char* end, char*& out) {
  for (; end - in >= 4; in += 4, out += 3) {
    const uint32_t a = DecodingValue(in[0]), b = DecodingValue(in[1]), c = DecodingValue(in[2]),
                   d = DecodingValue(in[3]);
    // Every value below 64 fits in 6 bits, so the OR reaches 64 only if some character is padding,
    // whitespace or refused; that group is left unread, with `in` and `out` at its start, for
    // DecodeGroup.
    if ((a | b | c | d) >= 64) return;
    const uint32_t bits = a << 18 | b << 12 | c << 6 | d;
    out[0] = static_cast<char>(bits >> 16);
    out[1] = static_cast<char>(bits >> 8);
    out[2] = static_cast<char>(bits);
  }
}

}  // namespace internal

char* EncodeBase64To(std::string_view bytes, char* out) {
  // The static sets the choice on the first call, so the processor is checked only once.
  static const auto encode =
      internal::CpuHasAvx2() ? internal::EncodeBase64Avx2 : internal::EncodeBase64Scalar;
  return encode(bytes, out);
}

std::string EncodeBase64(std::string_view bytes) {
  std::string encoded(EncodedSize(bytes.size()), '\0');
  EncodeBase64To(bytes, encoded.data());
  return encoded;
}

char* Base64Decoder::Decode(std::string_view text, char* out) {
  static const auto decode_blocks = internal::CpuHasAvx2() ? internal::DecodeBase64BlocksAvx2
                                                           : internal::DecodeBase64BlocksScalar;
  const char* in = text.data();
  const char* const end = in + text.size();
  while (in != end && !failed_) {
    // The fast step runs only between groups, since a pending group's bits would be misaligned,
    // and never after padding, where DecodeGroup must refuse any character that is not whitespace.
    if (pending_count_ == 0 && !padded_) decode_blocks(in, end, out);
    out = DecodeGroup(in, end, out);
  }
  return failed_ ? nullptr : out;
}

char* Base64Decoder::DecodeGroup(const char*& in, const char* end, char* out) {
  while (in != end) {
    const uint8_t value = DecodingValue(*in++);
    if (value == kSpace) {
      // Whitespace between groups ends the call so that the fast step can resume; inside a group
      // it is skipped.
      if (pending_count_ == 0) return out;
      continue;
    }
    // A character after the padding, a value after "=" in a group, "=" as a
    // group's first or second character.
    if (value == kRefused || padded_ || (value < 64 && padding_ > 0) ||
        (value == kPad && pending_count_ < 2)) {
      failed_ = true;
      return out;
    }
    // "=" is 64, so its low 6 bits add zero bits to the group.
    pending_ = pending_ << 6 | (value & 63);
    padding_ += value == kPad;
    if (++pending_count_ < 4) continue;
    const char bytes[3] = {static_cast<char>(pending_ >> 16), static_cast<char>(pending_ >> 8),
                           static_cast<char>(pending_)};
    std::memcpy(out, bytes, 3);
    padded_ = padding_ > 0;
    // All 3 bytes are written, which Room leaves space for, but only 3 minus the "=" count are
    // kept: "TQ==" keeps 1 byte, 0x4D.
    out += 3 - padding_;
    pending_ = 0;
    pending_count_ = 0;
    padding_ = 0;
    return out;
  }
  return out;
}
}  // namespace conversion
