#include "textops/codepage.h"

#include <errno.h>
#include <iconv.h>

#include <algorithm>

namespace textops {
namespace {

constexpr std::string_view kUtf8Replacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::string_view kTextReplacement = "?";

// Converts `input` from `from` to `to` with iconv. An invalid sequence is
// skipped by `unit` bytes and an incomplete one at the end is dropped; each
// gives `replacement` in the output.
std::string Convert(std::string_view input, const char* from, const char* to, size_t unit,
                    std::string_view replacement) {
  std::string output;
  if (input.empty()) return output;
  iconv_t converter = iconv_open(to, from);
  if (converter == reinterpret_cast<iconv_t>(-1)) return output;

  output.resize(input.size() + input.size() / 2 + 16);
  char* in = const_cast<char*>(input.data());
  size_t in_left = input.size();
  size_t written = 0;
  while (in_left > 0) {
    char* out = output.data() + written;
    size_t out_left = output.size() - written;
    const size_t result = iconv(converter, &in, &in_left, &out, &out_left);
    written = output.size() - out_left;
    if (result != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      output.resize(output.size() * 2);
      continue;
    }
    // EILSEQ or EINVAL: replace the bad sequence and go on after it.
    if (output.size() - written < replacement.size()) output.resize(output.size() * 2);
    output.replace(written, replacement.size(), replacement);
    written += replacement.size();
    const size_t skip = errno == EINVAL ? in_left : std::min(unit, in_left);
    in += skip;
    in_left -= skip;
  }
  iconv_close(converter);
  output.resize(written);
  return output;
}

}  // namespace

std::string TextToUtf8(std::string_view text) {
  return Convert(text, "GB18030", "UTF-8", 1, kUtf8Replacement);
}

std::string Utf8ToText(std::string_view utf8) {
  return Convert(utf8, "UTF-8", "GB18030", 1, kTextReplacement);
}

std::string TextToUtf8Bytes(std::string_view text) {
  std::string bytes = TextToUtf8(text);
  if (!bytes.empty()) bytes.push_back('\0');
  return bytes;
}

std::string Utf8BytesToText(std::string_view bytes) {
  return Utf8ToText(bytes.substr(0, bytes.find('\0')));
}

std::string Utf16ToUtf8(std::string_view bytes, bool big_endian) {
  return Convert(bytes, big_endian ? "UTF-16BE" : "UTF-16LE", "UTF-8", 2, kUtf8Replacement);
}

bool IsValidUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    if (*p < 0x80) {
      ++p;
      continue;
    }
    size_t length;
    unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
    if (*p >= 0xC2 && *p <= 0xDF) {
      length = 2;
    } else if (*p >= 0xE0 && *p <= 0xEF) {
      length = 3;
      if (*p == 0xE0) low = 0xA0;   // no overlong forms
      if (*p == 0xED) high = 0x9F;  // no surrogates
    } else if (*p >= 0xF0 && *p <= 0xF4) {
      length = 4;
      if (*p == 0xF0) low = 0x90;   // no overlong forms
      if (*p == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
      return false;
    }
    if (static_cast<size_t>(end - p) < length || p[1] < low || p[1] > high) return false;
    for (size_t i = 2; i < length; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
    }
    p += length;
  }
  return true;
}

}  // namespace textops
