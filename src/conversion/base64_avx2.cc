// The Base64 encoder and decoder with AVX2 instructions: 24 bytes become 32
// characters per step, and back (the method of W. Muła and D. Lemire, "Faster
// Base64 Encoding and Decoding Using AVX2 Instructions", 2018).
//
// Only the functions below are compiled for AVX2 (a target attribute, not a
// compiler flag for the file), so that no inline function of a header is
// compiled with AVX2 here and then picked by the linker for the whole program.
// Its vectors stay in registers and go through unaligned loads and stores:
// 64-bit Windows gives no 32-byte stack alignment for spilled vectors.
#include "conversion/base64_internal.h"

#if defined(__x86_64__)

#include <immintrin.h>

namespace conversion::internal {

bool CpuHasAvx2() { return __builtin_cpu_supports("avx2"); }

__attribute__((target("avx2"))) char* EncodeBase64Avx2(std::string_view bytes, char* out) {
  // Within each 128-bit lane, the group of 3 bytes a b c at 3k..3k+2 becomes
  // the 32-bit word of the bytes b a c b: a 16-bit half a:b whose bits 15..10
  // and 9..4 are the first two 6-bit values, and a half b:c whose bits 11..6
  // and 5..0 are the last two.
  const __m256i kSpreadGroups = _mm256_setr_epi8(  //
      1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10, 1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9,
      11, 10);
  // Multiplying the first and third value by 2^6 and 2^10 and keeping the
  // high half moves them to bits 0..5 of bytes 0 and 2; multiplying the second
  // and fourth by 2^4 and 2^8 and keeping the low half moves them to bytes 1
  // and 3.
  const __m256i kFirstAndThird = _mm256_set1_epi32(0x0FC0FC00);
  const __m256i kFirstAndThirdShifts = _mm256_set1_epi32(0x04000040);
  const __m256i kSecondAndFourth = _mm256_set1_epi32(0x003F03F0);
  const __m256i kSecondAndFourthShifts = _mm256_set1_epi32(0x01000010);
  // The alphabet is 5 runs: 0..25 'A'.., 26..51 'a'.., 52..61 '0'.., 62 '+',
  // 63 '/'. Each value gets the number of its run (13, 0, 1..10, 11, 12), and
  // the run's offset from value to character is looked up by that number.
  const __m256i kLastOfLowercase = _mm256_set1_epi8(51);
  const __m256i kFirstOfLowercase = _mm256_set1_epi8(26);
  const __m256i kUppercaseRun = _mm256_set1_epi8(13);
  const __m256i kRunOffsets = _mm256_setr_epi8(  //
      'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
      '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0,  //
      'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
      '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);

  const char* in = bytes.data();
  const char* const end = in + bytes.size();
  // A step reads bytes 0..15 into the low lane and 12..27 into the high one,
  // and uses 12 of each: it needs 28 bytes to encode 24.
  for (; end - in >= 28; in += 24, out += 32) {
    const __m256i loaded = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 12)), 1);
    const __m256i words = _mm256_shuffle_epi8(loaded, kSpreadGroups);
    const __m256i first_and_third =
        _mm256_mulhi_epu16(_mm256_and_si256(words, kFirstAndThird), kFirstAndThirdShifts);
    const __m256i second_and_fourth =
        _mm256_mullo_epi16(_mm256_and_si256(words, kSecondAndFourth), kSecondAndFourthShifts);
    const __m256i values = _mm256_or_si256(first_and_third, second_and_fourth);
    const __m256i runs = _mm256_or_si256(
        _mm256_subs_epu8(values, kLastOfLowercase),
        _mm256_and_si256(_mm256_cmpgt_epi8(kFirstOfLowercase, values), kUppercaseRun));
    const __m256i characters = _mm256_add_epi8(values, _mm256_shuffle_epi8(kRunOffsets, runs));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), characters);
  }
  return EncodeBase64Scalar({in, static_cast<size_t>(end - in)}, out);
}

__attribute__((target("avx2"))) void DecodeBase64BlocksAvx2(const char*& in, const char* end,
                                                            char*& out) {
  // A character is looked up by its low and its high 4 bits; the two
  // look-ups share a set bit only for a character outside the alphabet.
  const __m256i kLowNibbleClasses = _mm256_setr_epi8(  //
      0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B,
      0x1A,  //
      0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B,
      0x1A);
  const __m256i kHighNibbleClasses = _mm256_setr_epi8(  //
      0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10,
      0x10,  //
      0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10,
      0x10);
  // The offset from character to value, by the high 4 bits ("/" apart, at 1).
  const __m256i kOffsets = _mm256_setr_epi8(                     //
      0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0,  //
      0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m256i kSlash = _mm256_set1_epi8(0x2F);
  // Four 6-bit values a b c d become the 24 bits a:b:c:d in two steps, then
  // the 3 bytes of each 32-bit word are gathered to the front of each lane,
  // and the lanes' 12 bytes to the front of the vector.
  const __m256i kMergePairs = _mm256_set1_epi32(0x01400140);
  const __m256i kMergeWords = _mm256_set1_epi32(0x00011000);
  const __m256i kGatherBytes = _mm256_setr_epi8(               //
      2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1,  //
      2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  const __m256i kGatherLanes = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);

  for (; end - in >= 32; in += 32, out += 24) {
    const __m256i characters = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
    const __m256i high_nibbles = _mm256_and_si256(_mm256_srli_epi32(characters, 4), kSlash);
    const __m256i low_nibbles = _mm256_and_si256(characters, kSlash);
    const __m256i high = _mm256_shuffle_epi8(kHighNibbleClasses, high_nibbles);
    const __m256i low = _mm256_shuffle_epi8(kLowNibbleClasses, low_nibbles);
    if (!_mm256_testz_si256(low, high)) return;
    const __m256i slashes = _mm256_cmpeq_epi8(characters, kSlash);
    const __m256i values = _mm256_add_epi8(
        characters, _mm256_shuffle_epi8(kOffsets, _mm256_add_epi8(slashes, high_nibbles)));
    const __m256i pairs = _mm256_maddubs_epi16(values, kMergePairs);
    const __m256i words = _mm256_madd_epi16(pairs, kMergeWords);
    const __m256i bytes =
        _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(words, kGatherBytes), kGatherLanes);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(bytes));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), _mm256_extracti128_si256(bytes, 1));
  }
}

}  // namespace conversion::internal

#else  // Not an x86-64 processor: the scalar encoder alone.

namespace conversion::internal {

bool CpuHasAvx2() { return false; }
char* EncodeBase64Avx2(std::string_view bytes, char* out) { return EncodeBase64Scalar(bytes, out); }
void DecodeBase64BlocksAvx2(const char*& in, const char* end, char*& out) {
  DecodeBase64BlocksScalar(in, end, out);
}

}  // namespace conversion::internal

#endif
