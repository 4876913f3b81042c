// UTF-8 validation with SSSE3 instructions, 16 bytes per step: the lookup
// method of J. Keiser and D. Lemire, "Validating UTF-8 In Less Than One
// Instruction Per Byte", 2021. Three table lookups, by the high and low half
// of the previous byte and the high half of the current one, each give a set
// of errors that the pair of bytes may be; the pair is one of them when all
// three agree. What a pair cannot tell (a third or fourth byte of a character
// that is not a continuation byte, or one continuation byte too many) is
// found from the bytes two and three before.
//
// Only the function below is compiled for SSSE3 (a target attribute, as in
// base64_avx2.cc), so that no inline function of a header is compiled with
// it and then picked by the linker for the whole program.
#include "textops/utf8_internal.h"

#if defined(__x86_64__)

#include <immintrin.h>

#include <cstring>

namespace textops::internal {

bool CpuHasSsse3() { return __builtin_cpu_supports("ssse3"); }

namespace {

// Returns the errors of the 16 bytes `current`, which follow `previous`: any
// bit set is an error.
__attribute__((target("ssse3"))) __m128i ErrorsIn(__m128i current, __m128i previous) {
  // The errors a pair of bytes can show, one bit each.
  constexpr char kTooShort = 1 << 0;      // 11______ then 0_______ or 11______
  constexpr char kTooLong = 1 << 1;       // 0_______ then 10______
  constexpr char kOverlong3 = 1 << 2;     // 11100000 100_____
  constexpr char kTooLarge = 1 << 3;      // 11110100 1001____ or 101_____, or F5 and above
  constexpr char kSurrogate = 1 << 4;     // 11101101 101_____
  constexpr char kOverlong2 = 1 << 5;     // 1100000_ 10______
  constexpr char kTooLarge1000 = 1 << 6;  // 11110101 and above, then 1000____
  constexpr char kOverlong4 = 1 << 6;     // 11110000 1000____
  constexpr char kTwoContinuations = static_cast<char>(1 << 7);      // 10______ 10______
  constexpr char kCarry = kTooShort | kTooLong | kTwoContinuations;  // whatever the low half

  const __m128i kByPreviousHigh =
      _mm_setr_epi8(kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,
                    kTwoContinuations, kTwoContinuations, kTwoContinuations, kTwoContinuations,
                    kTooShort | kOverlong2, kTooShort, kTooShort | kOverlong3 | kSurrogate,
                    kTooShort | kTooLarge | kTooLarge1000 | kOverlong4);
  const __m128i kByPreviousLow = _mm_setr_epi8(
      kCarry | kOverlong3 | kOverlong2 | kOverlong4, kCarry | kOverlong2, kCarry, kCarry,
      kCarry | kTooLarge, kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
      kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
      kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
      kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
      kCarry | kTooLarge | kTooLarge1000 | kSurrogate, kCarry | kTooLarge | kTooLarge1000,
      kCarry | kTooLarge | kTooLarge1000);
  constexpr char kContinuation1000 =
      kTooLong | kOverlong2 | kTwoContinuations | kOverlong3 | kTooLarge1000 | kOverlong4;
  constexpr char kContinuation1001 =
      kTooLong | kOverlong2 | kTwoContinuations | kOverlong3 | kTooLarge;
  constexpr char kContinuation101 =
      kTooLong | kOverlong2 | kTwoContinuations | kSurrogate | kTooLarge;
  const __m128i kByCurrentHigh =
      _mm_setr_epi8(kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
                    kTooShort, kContinuation1000, kContinuation1001, kContinuation101,
                    kContinuation101, kTooShort, kTooShort, kTooShort, kTooShort);
  const __m128i kLowHalf = _mm_set1_epi8(0x0F);

  const __m128i previous1 = _mm_alignr_epi8(current, previous, 15);
  const __m128i previous_high = _mm_and_si128(_mm_srli_epi16(previous1, 4), kLowHalf);
  const __m128i pair_errors = _mm_and_si128(
      _mm_and_si128(_mm_shuffle_epi8(kByPreviousHigh, previous_high),
                    _mm_shuffle_epi8(kByPreviousLow, _mm_and_si128(previous1, kLowHalf))),
      _mm_shuffle_epi8(kByCurrentHigh, _mm_and_si128(_mm_srli_epi16(current, 4), kLowHalf)));
  // Bytes two after an E0..FF or three after an F0..FF must continue a
  // character: exactly where the pair shows two continuation bytes.
  const __m128i third_byte =
      _mm_subs_epu8(_mm_alignr_epi8(current, previous, 14), _mm_set1_epi8(0xE0 - 0x80));
  const __m128i fourth_byte =
      _mm_subs_epu8(_mm_alignr_epi8(current, previous, 13), _mm_set1_epi8(0xF0 - 0x80));
  const __m128i must_continue =
      _mm_and_si128(_mm_or_si128(third_byte, fourth_byte), _mm_set1_epi8(-0x80));
  return _mm_xor_si128(must_continue, pair_errors);
}

}  // namespace

__attribute__((target("ssse3"))) bool IsValidUtf8Ssse3(std::string_view bytes) {
  __m128i errors = _mm_setzero_si128();
  __m128i previous = _mm_setzero_si128();  // as if ASCII came before
  size_t i = 0;
  for (; bytes.size() - i >= 16; i += 16) {
    const __m128i current = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i));
    // ASCII after ASCII has nothing to find.
    if (_mm_movemask_epi8(_mm_or_si128(current, previous)) == 0) continue;
    errors = _mm_or_si128(errors, ErrorsIn(current, previous));
    previous = current;
  }
  // The last bytes, followed by zero bytes: a character cut short at the end
  // is then too short.
  char last[16] = {};
  if (i < bytes.size()) std::memcpy(last, bytes.data() + i, bytes.size() - i);
  const __m128i end = _mm_loadu_si128(reinterpret_cast<const __m128i*>(last));
  errors = _mm_or_si128(errors, ErrorsIn(end, previous));
  errors = _mm_or_si128(errors, ErrorsIn(_mm_setzero_si128(), end));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(errors, _mm_setzero_si128())) == 0xFFFF;
}

}  // namespace textops::internal

#else  // Not an x86-64 processor: the DFA alone.

namespace textops::internal {

bool CpuHasSsse3() { return false; }
bool IsValidUtf8Ssse3(std::string_view bytes) { return IsValidUtf8Dfa(bytes); }

}  // namespace textops::internal

#endif
