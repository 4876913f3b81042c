#include "textops/text.h"

#include <algorithm>
#include <cstdint>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace textops {
namespace {

bool IsLeadByte(char byte) { return static_cast<unsigned char>(byte) >= 0x80; }

// Copies `text`, adding `delta` to every byte in [first, last] that the
// double-byte walk reaches as a one-byte character.
std::string MapAsciiLetters(std::string_view text, char first, char last, int delta) {
  std::string result(text);
  for (size_t i = 0; i < result.size(); ++i) {
    char& byte = result[i];
    if (IsLeadByte(byte)) {
      ++i;  // the second byte belongs to the same character
    } else if (byte >= first && byte <= last) {
      byte = static_cast<char>(byte + delta);
    }
  }
  return result;
}

bool AllBytesBelow0x30(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char byte) { return static_cast<unsigned char>(byte) < 0x30; });
}

// Finds `delimiter` in `text` from `from` on, looking only where the
// double-byte walk starts a character. Returns npos when there is none.
size_t FindAtCharacterStarts(std::string_view text, std::string_view delimiter, size_t from) {
  size_t position = from;
  while (text.size() - position >= delimiter.size()) {
    if (text.compare(position, delimiter.size(), delimiter) == 0) return position;
    if (IsLeadByte(text[position])) {
      if (position + 1 == text.size()) break;  // a lead byte with nothing after it
      position += 2;
    } else {
      position += 1;
    }
  }
  return std::string_view::npos;
}

int Sign(int value) { return (value > 0) - (value < 0); }

// A digit of a name at `at`: ASCII "0"-"9", or full-width "０"-"９" (A3 B0 to
// A3 B9 in the code page). `length` is 0 when no digit starts there.
struct Digit {
  int value = 0;
  size_t length = 0;
};

Digit DigitAt(std::string_view text, size_t at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  if (byte >= '0' && byte <= '9') return {byte - '0', 1};
  if (byte == 0xA3 && at + 1 < text.size()) {
    const auto second = static_cast<unsigned char>(text[at + 1]);
    if (second >= 0xB0 && second <= 0xB9) return {second - 0xB0, 2};
  }
  return {};
}

// A maximal run of digits that ends at `end`: where its first digit other
// than a leading zero is (`end` when all are zeros), and how many digits and
// leading zeros it has.
struct DigitRun {
  size_t significant = 0, end = 0;
  size_t digits = 0, leading_zeros = 0;
};

DigitRun ReadDigitRun(std::string_view text, size_t at) {
  DigitRun run;
  bool in_leading_zeros = true;
  while (at < text.size()) {
    const Digit digit = DigitAt(text, at);
    if (digit.length == 0) break;
    if (in_leading_zeros && digit.value != 0) {
      in_leading_zeros = false;
      run.significant = at;
    }
    if (in_leading_zeros) ++run.leading_zeros;
    ++run.digits;
    at += digit.length;
  }
  run.end = at;
  if (in_leading_zeros) run.significant = at;
  return run;
}

// Compares the numbers that two runs write, digit by digit from their first
// significant digit; at equal values the run with fewer digits comes first.
int CompareDigitRuns(std::string_view a, const DigitRun& run_a, std::string_view b,
                     const DigitRun& run_b) {
  const size_t significant_a = run_a.digits - run_a.leading_zeros;
  const size_t significant_b = run_b.digits - run_b.leading_zeros;
  if (significant_a != significant_b) return significant_a < significant_b ? -1 : 1;
  for (size_t i = run_a.significant, j = run_b.significant; i < run_a.end;) {
    const Digit digit_a = DigitAt(a, i);
    const Digit digit_b = DigitAt(b, j);
    if (digit_a.value != digit_b.value) return Sign(digit_a.value - digit_b.value);
    i += digit_a.length;
    j += digit_b.length;
  }
  return run_a.digits == run_b.digits ? 0 : (run_a.digits < run_b.digits ? -1 : 1);
}

// The byte by which a character that starts with `byte` sorts: ASCII letters
// as their lower case.
int SortByte(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  return value >= 'A' && value <= 'Z' ? value + 0x20 : value;
}

}  // namespace

int CompareText(std::string_view a, std::string_view b) {
  const int order = a.compare(b);  // char_traits<char> compares bytes as unsigned char
  return (order > 0) - (order < 0);
}

int CompareNaturally(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const bool run_in_a = DigitAt(a, i).length > 0;
    const bool run_in_b = DigitAt(b, j).length > 0;
    if (run_in_a && run_in_b) {
      const DigitRun run_a = ReadDigitRun(a, i);
      const DigitRun run_b = ReadDigitRun(b, j);
      if (const int order = CompareDigitRuns(a, run_a, b, run_b); order != 0) return order;
      i = run_a.end;
      j = run_b.end;
      continue;
    }
    // No character but an ASCII digit starts with a byte from "0" to "9", so
    // a run against any other character is decided here.
    const int first_a = run_in_a ? '0' : SortByte(a[i]);
    const int first_b = run_in_b ? '0' : SortByte(b[j]);
    if (first_a != first_b) return Sign(first_a - first_b);
    ++i;
    ++j;
    if (!IsLeadByte(a[i - 1])) continue;
    // Two two-byte characters with the same lead byte: their second bytes
    // decide; a lead byte at the very end comes first.
    if (i == a.size() || j == b.size()) break;
    const auto second_a = static_cast<unsigned char>(a[i]);
    const auto second_b = static_cast<unsigned char>(b[j]);
    if (second_a != second_b) return Sign(second_a - second_b);
    ++i;
    ++j;
  }
  if (i < a.size() || j < b.size()) return i < a.size() ? 1 : -1;
  return CompareText(a, b);
}

std::string ToUpperCase(std::string_view text) { return MapAsciiLetters(text, 'a', 'z', -0x20); }

std::string ToLowerCase(std::string_view text) { return MapAsciiLetters(text, 'A', 'Z', 0x20); }

std::vector<std::string_view> SplitText(std::string_view text, std::string_view delimiter) {
  std::vector<std::string_view> pieces;
  // Room for a piece in every 32 bytes spares most texts the copies and the
  // fresh memory of regrowth; room that is not used is never touched.
  pieces.reserve(text.size() / 32 + 1);
  const bool anywhere = AllBytesBelow0x30(delimiter);
  size_t piece_start = 0;
  while (piece_start < text.size()) {
    const size_t found = anywhere ? text.find(delimiter, piece_start)
                                  : FindAtCharacterStarts(text, delimiter, piece_start);
    if (found == std::string_view::npos) break;
    pieces.push_back(text.substr(piece_start, found - piece_start));
    piece_start = found + delimiter.size();
  }
  if (piece_start < text.size()) pieces.push_back(text.substr(piece_start));
  return pieces;
}

size_t FindByte(std::string_view bytes, char byte, size_t from) {
  size_t i = from;
#ifdef __SSE2__
  const __m128i wanted = _mm_set1_epi8(byte);
  const auto matches_at = [&](size_t at) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + at));
    return uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted)))};
  };
  // 64 bytes a round keeps up with the C library's wider searches on Linux.
  for (; bytes.size() - i >= 64; i += 64) {
    const uint64_t matches = matches_at(i) | matches_at(i + 16) << 16 | matches_at(i + 32) << 32 |
                             matches_at(i + 48) << 48;
    if (matches != 0) return i + static_cast<size_t>(__builtin_ctzll(matches));
  }
  for (; bytes.size() - i >= 16; i += 16) {
    if (const uint64_t matches = matches_at(i); matches != 0) {
      return i + static_cast<size_t>(__builtin_ctzll(matches));
    }
  }
#endif
  for (; i < bytes.size(); ++i) {
    if (bytes[i] == byte) return i;
  }
  return std::string_view::npos;
}

std::string BytesToText(std::string bytes) {
  bytes.resize(std::min(bytes.size(), bytes.find('\0')));
  return bytes;
}

}  // namespace textops
