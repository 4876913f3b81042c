// Benchmarks of the conversion: Base64 alone, the decoding of code page text,
// UTF-8 validation, and the whole job from text file to template file, at 1,
// 16 and 100 MiB of generated text.
#include <benchmark/benchmark.h>

#include <string>

#include "conversion/base64.h"
#include "conversion/base64_internal.h"
#include "conversion/conversion_job.h"
#include "support/temp_dir.h"
#include "text_generator.h"
#include "textops/big5_evidence.h"
#include "textops/codepage.h"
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

// The kinds of code page text that BM_TextToUtf8 decodes.
enum TextKind : std::int64_t { kMixed, kAscii, kChinese };

// Returns `size` bytes (about, for Chinese) of text of `kind` in the
// program's code page.
std::string CodePageText(TextKind kind, std::size_t size) {
  if (kind == kMixed) return textops::Utf8ToText(bench::GenerateText(size));
  const std::string line = kind == kAscii
                               ? "The template holds one entry of notes, 42 lines.\r\n"
                               : textops::Utf8ToText("中文模板笔记行内容转换件的是一，\r\n");
  std::string text;
  text.reserve(size + line.size());
  while (text.size() < size) text.append(line);
  return text;
}

void BM_TextToUtf8(benchmark::State& state) {
  const std::string text = CodePageText(static_cast<TextKind>(state.range(0)), 16 << 20);
  for (auto _ : state) benchmark::DoNotOptimize(textops::TextToUtf8(text));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_TextToUtf8)
    ->ArgName("kind")
    ->Arg(kMixed)
    ->Arg(kAscii)
    ->Arg(kChinese)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);

// What the first pass adds for a text that is not UTF-8: the counts that
// tell Big5 from GB18030. They stop early in a GB18030 text (kind 0 to 2);
// a Big5 text is counted to its end (kind 3: "中文模板筆記行內容轉換件的是一，"
// in code page 950, from iconv).
void BM_CountTwoByteCharacters(benchmark::State& state) {
  const auto kind = static_cast<TextKind>(state.range(0));
  std::string text;
  if (kind <= kChinese) {
    text = CodePageText(kind, 16 << 20);
  } else {
    constexpr std::string_view kBig5Line =
        "\xA4\xA4\xA4\xE5\xBC\xD2\xAA\x4F\xB5\xA7\xB0\x4F\xA6\xE6\xA4\xBA\xAE\x65\xC2\xE0"
        "\xB4\xAB\xA5\xF3\xAA\xBA\xAC\x4F\xA4\x40\xA1\x41\r\n";
    while (text.size() < 16 << 20) text.append(kBig5Line);
  }
  for (auto _ : state) {
    textops::TwoByteCounter counter;
    counter.Count(text);
    benchmark::DoNotOptimize(counter.counts());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_CountTwoByteCharacters)
    ->ArgName("kind")
    ->Arg(kMixed)
    ->Arg(kAscii)
    ->Arg(kChinese)
    ->Arg(kChinese + 1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);

void BM_IsValidUtf8(benchmark::State& state) {
  const std::string text = bench::GenerateText(16 << 20);
  for (auto _ : state) benchmark::DoNotOptimize(textops::IsValidUtf8(text));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_IsValidUtf8)->Unit(benchmark::kMillisecond)->MinTime(2);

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
