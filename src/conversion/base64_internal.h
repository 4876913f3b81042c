// The two Base64 encoders behind EncodeBase64To and the vectorised steps of
// the decoder, for their tests and benchmarks.
#ifndef CONVERSION_BASE64_INTERNAL_H_
#define CONVERSION_BASE64_INTERNAL_H_

#include <string_view>

namespace conversion::internal {

// EncodeBase64To with plain C++, for every processor.
char* EncodeBase64Scalar(std::string_view bytes, char* out);

// Whether the processor runs AVX2 instructions.
bool CpuHasAvx2();

// EncodeBase64To with AVX2 instructions (the last bytes go through
// EncodeBase64Scalar). REQUIRES: CpuHasAvx2().
char* EncodeBase64Avx2(std::string_view bytes, char* out);

// The fast steps of Base64Decoder: each decodes Base64 from `in` to `out` as
// long as the characters of its next step are all in the alphabet (no
// whitespace, no padding), and moves both past what it decoded; the decoder
// takes the rest character by character.
// With plain C++, 4 characters to 3 bytes a step.
void DecodeBase64BlocksScalar(const char*& in, const char* end, char*& out);
// With AVX2 instructions, 32 characters to 24 bytes a step. REQUIRES: CpuHasAvx2().
void DecodeBase64BlocksAvx2(const char*& in, const char* end, char*& out);

}  // namespace conversion::internal

#endif  // CONVERSION_BASE64_INTERNAL_H_
