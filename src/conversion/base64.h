// Base64 (RFC 4648, section 4) without line breaks.
#ifndef CONVERSION_BASE64_H_
#define CONVERSION_BASE64_H_

#include <string>
#include <string_view>

namespace conversion {

// Returns `bytes` encoded as padded Base64 with no line breaks: 4 characters
// for every started group of 3 bytes. The empty input gives the empty result.
std::string EncodeBase64(std::string_view bytes);

}  // namespace conversion

#endif  // CONVERSION_BASE64_H_
