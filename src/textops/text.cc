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

}  // namespace

int CompareText(std::string_view a, std::string_view b) {
  const int order = a.compare(b);  // char_traits<char> compares bytes as unsigned char
  return (order > 0) - (order < 0);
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
