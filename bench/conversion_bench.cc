// Benchmarks of the conversion: Base64 alone, and the whole job from text
// file to template file, at 1, 16 and 100 MiB of generated text.
#include <benchmark/benchmark.h>

#include <string>

#include "conversion/base64.h"
#include "conversion/base64_internal.h"
#include "conversion/conversion_job.h"
#include "support/temp_dir.h"
#include "text_generator.h"
#include "textops/files.h"

namespace {

void BM_EncodeBase64(benchmark::State& state) {
  const std::string text = bench::GenerateText(static_cast<std::size_t>(state.range(0)) << 20);
  for (auto _ : state) benchmark::DoNotOptimize(conversion::EncodeBase64(text));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_EncodeBase64)->Arg(1)->Arg(16)->Arg(100)->Unit(benchmark::kMillisecond)->MinTime(2);

// One encoder alone on 16 MiB, into a text buffer that is written before the
// timing starts: the plain one and the AVX2 one.
void BM_EncodeBase64To(benchmark::State& state, char* (*encode)(std::string_view, char*),
                       bool needs_avx2) {
  if (needs_avx2 && !conversion::internal::CpuHasAvx2()) {
    state.SkipWithError("This processor lacks AVX2.");
    return;
  }
  const std::string bytes = bench::GenerateText(std::size_t{16} << 20);
  std::string text(conversion::EncodedSize(bytes.size()), '\0');
  for (auto _ : state) {
    benchmark::DoNotOptimize(encode(bytes, text.data()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK_CAPTURE(BM_EncodeBase64To, scalar, conversion::internal::EncodeBase64Scalar, false)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);
BENCHMARK_CAPTURE(BM_EncodeBase64To, avx2, conversion::internal::EncodeBase64Avx2, true)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);

// Reads the text file, builds the document, encodes it and writes and
// flushes the template file, replacing the one of the run before (a first,
// untimed run writes it).
void BM_ConvertTextFile(benchmark::State& state) {
  const testing_support::TempDir folder;
  const std::string input = folder.File("notes.txt");
  testing_support::WriteFile(input,
                             bench::GenerateText(static_cast<std::size_t>(state.range(0)) << 20));
  textops::SetRunDirectory(folder.path().string());
  std::string message;
  if (!conversion::ConvertTextFile(input, message)) state.SkipWithError("conversion failed");
  for (auto _ : state) {
    if (!conversion::ConvertTextFile(input, message)) state.SkipWithError("conversion failed");
  }
  state.SetBytesProcessed(state.iterations() * (state.range(0) << 20));
}
BENCHMARK(BM_ConvertTextFile)
    ->Arg(1)
    ->Arg(16)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
