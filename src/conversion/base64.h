// Base64 (RFC 4648, section 4) without line breaks.
#ifndef CONVERSION_BASE64_H_
#define CONVERSION_BASE64_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace conversion {

// The number of Base64 characters for `size` bytes: 4 for every started group of 3.
constexpr size_t EncodedSize(size_t size) { return (size + 2) / 3 * 4; }

// Writes the Base64 text of `bytes` (EncodedSize(bytes.size()) characters, padded) to `out`
// and returns the end of what it wrote. `out` must not overlap `bytes`.
// Pieces whose sizes are multiples of 3 can be encoded one after another into one text.
// Uses AVX2 where the processor has it.
char* EncodeBase64To(std::string_view bytes, char* out);

// Returns `bytes` encoded as padded Base64 with no line breaks: 4 characters
// for every started group of 3 bytes. The empty input gives the empty result.
std::string EncodeBase64(std::string_view bytes);

}  // namespace conversion

#endif  // CONVERSION_BASE64_H_
