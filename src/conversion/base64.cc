#include "conversion/base64.h"

#include <cstdint>

namespace conversion {

std::string EncodeBase64(std::string_view bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t whole_groups = bytes.size() / 3;
  std::string encoded((bytes.size() + 2) / 3 * 4, '=');
  char* out = encoded.data();
  for (size_t group = 0; group < whole_groups; ++group, in += 3, out += 4) {
    const uint32_t bits = uint32_t{in[0]} << 16 | uint32_t{in[1]} << 8 | in[2];
    out[0] = kAlphabet[bits >> 18];
    out[1] = kAlphabet[bits >> 12 & 63];
    out[2] = kAlphabet[bits >> 6 & 63];
    out[3] = kAlphabet[bits & 63];
  }
  // The last 1 or 2 bytes, as if padded with zero bytes; the "=" stay.
  switch (bytes.size() % 3) {
    case 1:
      out[0] = kAlphabet[in[0] >> 2];
      out[1] = kAlphabet[(in[0] & 3) << 4];
      break;
    case 2:
      out[0] = kAlphabet[in[0] >> 2];
      out[1] = kAlphabet[(in[0] & 3) << 4 | in[1] >> 4];
      out[2] = kAlphabet[(in[1] & 15) << 2];
      break;
  }
  return encoded;
}

}  // namespace conversion
