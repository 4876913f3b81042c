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

// Writes the Base64 text of the `size` bytes at `in` to `out`, from the last
// group to the first. Each group is read before its characters are written,
// and they land at or after it, so `out` may be `in` itself.
void EncodeBackwards(const char* in, size_t size, char* out) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(in);
  size_t groups = size / 3;
  // The last 1 or 2 bytes, as if padded with zero bytes, then "=".
  if (size % 3 != 0) {
    const unsigned b0 = bytes[3 * groups];
    const unsigned b1 = size % 3 == 2 ? bytes[3 * groups + 1] : 0;
    char* last = out + 4 * groups;
    last[0] = kAlphabet[b0 >> 2];
    last[1] = kAlphabet[(b0 & 3) << 4 | b1 >> 4];
    last[2] = size % 3 == 2 ? kAlphabet[(b1 & 15) << 2] : '=';
    last[3] = '=';
  }
  while (groups-- > 0) {
    const unsigned char* group = bytes + 3 * groups;
    const uint32_t bits = uint32_t{group[0]} << 16 | uint32_t{group[1]} << 8 | group[2];
    std::memcpy(out + 4 * groups, kCharacterPairs[bits >> 12].data(), 2);
    std::memcpy(out + 4 * groups + 2, kCharacterPairs[bits & 0xFFF].data(), 2);
  }
}

}  // namespace

namespace internal {

char* EncodeBase64Scalar(std::string_view bytes, char* out) {
  EncodeBackwards(bytes.data(), bytes.size(), out);
  return out + EncodedSize(bytes.size());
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

void EncodeBase64InPlace(std::string& bytes) {
  const size_t size = bytes.size();
  bytes.resize(EncodedSize(size));
  EncodeBackwards(bytes.data(), size, bytes.data());
}

}  // namespace conversion
