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
    pairs[bits] = {kAlphabet[bits >> 6], kAlphabet[bits & 63]};
  }
  return pairs;
}
constexpr std::array<CharacterPair, 4096> kCharacterPairs = MakeCharacterPairs();

}  // namespace

namespace internal {

char* EncodeBase64Scalar(std::string_view bytes, char* out) {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t size = bytes.size();
  const size_t groups = size / 3;
  for (size_t i = 0; i < groups; ++i, in += 3, out += 4) {
    const uint32_t bits = uint32_t{in[0]} << 16 | uint32_t{in[1]} << 8 | in[2];
    std::memcpy(out, kCharacterPairs[bits >> 12].data(), 2);
    std::memcpy(out + 2, kCharacterPairs[bits & 0xFFF].data(), 2);
  }
  // The last 1 or 2 bytes, as if padded with zero bytes, then "=".
  if (size % 3 != 0) {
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

}  // namespace internal

char* EncodeBase64To(std::string_view bytes, char* out) {
  static const auto encode =
      internal::CpuHasAvx2() ? internal::EncodeBase64Avx2 : internal::EncodeBase64Scalar;
  return encode(bytes, out);
}

std::string EncodeBase64(std::string_view bytes) {
  std::string encoded(EncodedSize(bytes.size()), '\0');
  EncodeBase64To(bytes, encoded.data());
  return encoded;
}

}  // namespace conversion
