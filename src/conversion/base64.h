// Base64 (RFC 4648, section 4) without line breaks.
#ifndef CONVERSION_BASE64_H_
#define CONVERSION_BASE64_H_

#include <string>
#include <string_view>

namespace conversion {

// Returns `bytes` encoded as padded Base64 with no line breaks: 4 characters
// for every started group of 3 bytes. The empty input gives the empty result.
std::string EncodeBase64(std::string_view bytes);

// Replaces `bytes` by EncodeBase64(bytes), encoding in its own buffer, so
// that no second copy of the data is needed. Reserve 4 bytes for every
// started group of 3 beforehand to keep the buffer from being reallocated.
void EncodeBase64InPlace(std::string& bytes);

}  // namespace conversion

#endif  // CONVERSION_BASE64_H_
