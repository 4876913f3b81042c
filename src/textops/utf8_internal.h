// The two UTF-8 validators behind IsValidUtf8 where the build has no
// simdjson, for its tests and benchmarks.
#ifndef TEXTOPS_UTF8_INTERNAL_H_
#define TEXTOPS_UTF8_INTERNAL_H_

#include <string_view>

namespace textops::internal {

// IsValidUtf8 with plain C++ (a DFA), for every processor.
bool IsValidUtf8Dfa(std::string_view bytes);

// Whether the processor runs SSSE3 instructions.
bool CpuHasSsse3();

// IsValidUtf8 with SSSE3 instructions, 16 bytes at a time.
// REQUIRES: CpuHasSsse3().
bool IsValidUtf8Ssse3(std::string_view bytes);

}  // namespace textops::internal

#endif  // TEXTOPS_UTF8_INTERNAL_H_
