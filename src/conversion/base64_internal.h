// The two Base64 encoders behind EncodeBase64To, for its tests and benchmarks.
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

}  // namespace conversion::internal

#endif  // CONVERSION_BASE64_INTERNAL_H_
