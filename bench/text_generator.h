// Generated text for the benchmarks: lines of ASCII words and Chinese
// characters in UTF-8, ended by CR LF, the same bytes on every call.
#ifndef BENCH_TEXT_GENERATOR_H_
#define BENCH_TEXT_GENERATOR_H_

#include <cstddef>
#include <string>

namespace bench {

// Returns exactly `size` bytes of text; it ends with CR LF when `size` >= 2.
std::string GenerateText(std::size_t size);

}  // namespace bench

#endif  // BENCH_TEXT_GENERATOR_H_
