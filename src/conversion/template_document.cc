#include "conversion/template_document.h"

#include <algorithm>
#include <array>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "textops/codepage.h"
#include "textops/text.h"

namespace conversion {
namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kContentStart = "<content>";
constexpr std::string_view kContentEnd = "</content>\r\n";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// What a byte of UTF-8 needs when it goes into the document. A parser reads
// a CR in text as LF, and TAB, LF and CR in an attribute as spaces, so these
// go in as references too.
enum class ByteKind : unsigned char {
  kPlain,
  kMarkup,
  kAttributeMarkup,  // markup only in a title
  kForbidden,
  kMaybeNonCharacter,
};

constexpr std::array<ByteKind, 256> MakeByteKinds() {
  std::array<ByteKind, 256> kinds{};
  for (int byte = 0; byte < 0x20; ++byte) kinds[byte] = ByteKind::kForbidden;
  kinds['&'] = kinds['<'] = kinds['>'] = kinds['\r'] = ByteKind::kMarkup;
  kinds['"'] = kinds['\t'] = kinds['\n'] = ByteKind::kAttributeMarkup;
  kinds[0xEF] = ByteKind::kMaybeNonCharacter;  // U+FFFE and U+FFFF start with EF
  return kinds;
}
constexpr std::array<ByteKind, 256> kByteKinds = MakeByteKinds();

std::string_view Reference(char markup) {
  switch (markup) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '\t':
      return "&#9;";
    case '\n':
      return "&#10;";
    case '\r':
      return "&#13;";
    default:
      return "&quot;";
  }
}

bool IsNonCharacterAt(std::string_view text, size_t i) {
  return text.size() - i >= 3 && text[i + 1] == '\xBF' &&
         (text[i + 2] == '\xBE' || text[i + 2] == '\xBF');
}

// What NextByteToLookAt looks for: the bytes that may need escaping in
// character data or in an attribute value, or those of character data and
// the LF that breaks a line.
enum class Look { kCharacterData, kAttribute, kLineBreaks };

template <Look look>
bool NeedsLook(char byte) {
  const ByteKind kind = kByteKinds[static_cast<unsigned char>(byte)];
  if (look == Look::kLineBreaks && byte == '\n') return true;
  return kind != ByteKind::kPlain &&
         (look == Look::kAttribute || kind != ByteKind::kAttributeMarkup);
}

// Returns the position of the first byte of `text` at or after `from` that
// `look` looks for, or the size of `text`.
template <Look look>
size_t NextByteToLookAt(std::string_view text, size_t from) {
  size_t i = from;
#ifdef __SSE2__
  // Lines are most of a document: for character data, 16 bytes at a time,
  // where a U+FFFE or U+FFFF is found whole, so that the many other
  // characters that start with EF pass.
  if constexpr (look != Look::kAttribute) {
    const auto load = [&text](size_t at) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    };
    const auto is = [](__m128i bytes, char value) {
      return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(value));
    };
    for (; text.size() - i >= 18; i += 16) {
      const __m128i bytes = load(i);
      const __m128i passing_controls = look == Look::kLineBreaks
                                           ? is(bytes, '\t')
                                           : _mm_or_si128(is(bytes, '\t'), is(bytes, '\n'));
      const __m128i control = _mm_andnot_si128(
          passing_controls, _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x1F)), bytes));
      const __m128i markup =
          _mm_or_si128(_mm_or_si128(is(bytes, '&'), is(bytes, '<')), is(bytes, '>'));
      // EF BF BE and EF BF BF: the last byte with its lowest bit set is BF.
      const __m128i non_character =
          _mm_and_si128(_mm_and_si128(is(bytes, '\xEF'), is(load(i + 1), '\xBF')),
                        is(_mm_or_si128(load(i + 2), _mm_set1_epi8(1)), '\xBF'));
      const int mask =
          _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(control, markup), non_character));
      if (mask != 0) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
  }
#endif
  while (i < text.size() && !NeedsLook<look>(text[i])) ++i;
  return i;
}

size_t NextByteToEscape(std::string_view text, size_t from, bool in_attribute) {
  return in_attribute ? NextByteToLookAt<Look::kAttribute>(text, from)
                      : NextByteToLookAt<Look::kCharacterData>(text, from);
}

// Appends `text` to `out` as character data, or as an attribute value when
// `in_attribute`; `first` is NextByteToEscape(text, 0, in_attribute).
void AppendEscaped(std::string& out, std::string_view text, bool in_attribute, size_t first) {
  size_t run_start = 0;
  for (size_t i = first; i < text.size(); i = NextByteToEscape(text, i + 1, in_attribute)) {
    const ByteKind kind = kByteKinds[static_cast<unsigned char>(text[i])];
    if (kind == ByteKind::kMaybeNonCharacter && !IsNonCharacterAt(text, i)) continue;
    out.append(text, run_start, i - run_start);
    if (kind == ByteKind::kMarkup || kind == ByteKind::kAttributeMarkup) {
      out.append(Reference(text[i]));
    } else {
      out.append(kReplacement);
      if (kind == ByteKind::kMaybeNonCharacter) i += 2;
    }
    run_start = i + 1;
  }
  out.append(text, run_start);
}

void AppendEscaped(std::string& out, std::string_view text, bool in_attribute) {
  AppendEscaped(out, text, in_attribute, NextByteToEscape(text, 0, in_attribute));
}

// Copies `text` to `to` without a call of the C library for a text of a
// line's usual length: there a call can cost more than the copy (several
// times more in wine's msvcrt). Fixed-size copies are made inline.
void CopyText(char* to, std::string_view text) {
  constexpr size_t kMostInline = 256;
  const char* from = text.data();
  const size_t size = text.size();
  if (size > kMostInline) {
    text.copy(to, size);
  } else if (size >= 16) {
    for (size_t at = 0; at + 16 < size; at += 16) std::memcpy(to + at, from + at, 16);
    std::memcpy(to + size - 16, from + size - 16, 16);  // overlaps the one before
  } else if (size >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + size - 8, from + size - 8, 8);
  } else if (size >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + size - 4, from + size - 4, 4);
  } else if (size > 0) {
    to[0] = from[0];
    to[size / 2] = from[size / 2];
    to[size - 1] = from[size - 1];
  }
}

// Appends the content element of a line that needs no escaping in one
// growth of the string, the tags copied inline: lines are most of a
// document, and an append of each piece costs a library call of its own
// (a slow one in some C libraries).
inline void AppendPlainContentLine(std::string& out, std::string_view line) {
  const size_t at = out.size();
  out.resize(at + kContentStart.size() + line.size() + kContentEnd.size());
  char* element = out.data() + at;
  std::memcpy(element, kContentStart.data(), kContentStart.size());
  CopyText(element + kContentStart.size(), line);
  std::memcpy(element + kContentStart.size() + line.size(), kContentEnd.data(), kContentEnd.size());
}

void AppendTitled(std::string& out, std::string_view start_tag, std::string_view title) {
  out.append(start_tag);
  AppendEscaped(out, title, /*in_attribute=*/true);
  out.append("\">").append(kCrLf);
}

}  // namespace

void AppendTemplateHead(std::string& out, std::string_view title) {
  out.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>").append(kCrLf);
  AppendTitled(out, "<template title=\"", title);
}

void AppendEntryHead(std::string& out, std::string_view title) {
  AppendTitled(out, "<entry title=\"", title);
}

void AppendContentLine(std::string& out, std::string_view line) {
  const size_t first = NextByteToLookAt<Look::kCharacterData>(line, 0);
  if (first == line.size()) {
    AppendPlainContentLine(out, line);
    return;
  }
  // The bytes before `first` need no second look.
  AppendContentStart(out);
  AppendEscaped(out, line, /*in_attribute=*/false, first);
  AppendContentEnd(out);
}

namespace {

// Returns where the break of the line that starts at `line_start` begins,
// looking from `from` on: its CR LF when `cr_lf`, else its LF; npos when the
// line does not end in `text`.
size_t LineBreakAt(std::string_view text, size_t line_start, size_t from, bool cr_lf) {
  for (size_t lf = textops::FindByte(text, '\n', from); lf != std::string_view::npos;
       lf = textops::FindByte(text, '\n', lf + 1)) {
    if (!cr_lf) return lf;
    if (lf > line_start && text[lf - 1] == '\r') return lf - 1;
  }
  return std::string_view::npos;
}

}  // namespace

size_t AppendContentLines(std::string& out, std::string_view text, bool cr_lf) {
  // One look through the text finds both the line breaks and the bytes
  // that need escaping; a line that has any is appended the slow way.
  size_t start = 0;
  for (size_t from = 0;;) {
    const size_t at = NextByteToLookAt<Look::kLineBreaks>(text, from);
    if (at == text.size()) return start;
    const char byte = text[at];
    if (byte == '\n' && !cr_lf) {
      AppendPlainContentLine(out, text.substr(start, at - start));
      start = from = at + 1;
    } else if (byte == '\r' && cr_lf && text.substr(at + 1).starts_with('\n')) {
      AppendPlainContentLine(out, text.substr(start, at - start));
      start = from = at + 2;
    } else if (byte == '\n' || (byte == '\xEF' && !IsNonCharacterAt(text, at))) {
      from = at + 1;  // a LF inside a line broken at CR LF, or a character that starts with EF
    } else {
      const size_t line_break = LineBreakAt(text, start, at, cr_lf);
      if (line_break == std::string_view::npos) return start;
      AppendContentLine(out, text.substr(start, line_break - start));
      start = from = line_break + (cr_lf ? 2 : 1);
    }
  }
}

namespace {

bool IsPlainAscii(unsigned char byte) {
  return byte >= 0x20 && byte < 0x80 && byte != '&' && byte != '<' && byte != '>';
}

// Copies the bytes at `in` below 0x80 that go into character data as they
// stand, up to 16 of them, to `out`, which has room for 16. Returns how many
// it copied.
size_t CopyPlainAscii(const unsigned char* in, const unsigned char* end, char* out) {
#ifdef __SSE2__
  if (end - in >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
    const auto is = [bytes](char value) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(value)); };
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x1F)), bytes);
    const __m128i markup = _mm_or_si128(_mm_or_si128(is('&'), is('<')), is('>'));
    // The sign bits are the bytes from 0x80 on.
    const int mask = _mm_movemask_epi8(_mm_or_si128(control, markup)) | _mm_movemask_epi8(bytes);
    return mask == 0 ? 16 : static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  size_t count = 0;
  for (; count < 16 && in + count < end && IsPlainAscii(in[count]); ++count) {
    out[count] = static_cast<char>(in[count]);
  }
  return count;
}

char* Put(char* out, std::string_view bytes) {
  std::memcpy(out, bytes.data(), bytes.size());
  return out + bytes.size();
}

// A string written into through a pointer, with room for kStep more bytes
// whenever the writer asks.
class Room {
 public:
  static constexpr size_t kStep = 128;

  Room(std::string& out, size_t expected) : out_(out), start_(out.size()) {
    out_.resize(start_ + expected + kStep);
  }
  Room(const Room&) = delete;
  Room& operator=(const Room&) = delete;

  char* start() { return out_.data() + start_; }

  // Returns where the writing goes on, `next` or the same place in the
  // string grown to have room for kStep more bytes.
  char* Make(char* next) {
    const size_t at = static_cast<size_t>(next - out_.data());
    if (out_.size() - at < kStep) {
      out_.resize(2 * out_.size());
      return out_.data() + at;
    }
    return next;
  }

  // Cuts the string where the writing ended.
  void Close(const char* next) { out_.resize(static_cast<size_t>(next - out_.data())); }

 private:
  std::string& out_;
  const size_t start_;
};

// Decodes the character at `in`, which starts with a byte from 0x80 on, to
// `out`; moves `in` past it and returns the end of its UTF-8. The text ends
// at `end`, or at a zero byte among the character's bytes; a character cut
// short where the text does not end is an invalid byte.
char* AppendOtherGb18030(const unsigned char*& in, const unsigned char* end, bool text_ends,
                         char* out) {
  const size_t most = std::min<size_t>(end - in, 4);
  const size_t size = static_cast<size_t>(std::find(in, in + most, '\0') - in);
  const std::string_view character(reinterpret_cast<const char*>(in), size);
  const textops::DecodedCharacter decoded =
      textops::DecodeTextCharacter(character, text_ends || size < most, out);
  if (decoded.used == 0) {
    ++in;
    return Put(out, kReplacement);
  }
  in += decoded.used;
  // U+FFFE and U+FFFF become U+FFFD, of the same size.
  if (decoded.out - out == 3 && out[0] == '\xEF' && IsNonCharacterAt({out, 3}, 0)) out[2] = '\xBD';
  return decoded.out;
}

}  // namespace

size_t AppendGb18030ContentLines(std::string& out, std::string_view text, bool cr_lf,
                                 bool text_ends, bool& in_line) {
  const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = begin + text.size();
  const textops::Gb18030PairUtf8* const pairs = textops::Gb18030PairsAsUtf8();
  // Chinese text and its markup take less than twice the size of the text;
  // the room grows where they take more.
  Room room(out, 2 * text.size());
  char* next = room.start();
  const unsigned char* in = begin;
  // An element is open wherever a character may follow.
  const auto open_line = [&] {
    if (!in_line && in < end && *in != '\0') {
      next = Put(next, kContentStart);
      in_line = true;
    }
  };
  open_line();
  while (in < end) {
    // A step writes at most 16 bytes and a line's end and start, or 32
    // characters of the table and one other.
    next = room.Make(next);
    const size_t plain = CopyPlainAscii(in, end, next);
    in += plain;
    next += plain;
    if (plain == 16 || in == end) continue;
    const unsigned char byte = *in;
    if (byte >= 0x80) {
      // Runs of Chinese characters go straight through the table.
      const unsigned char* const pairs_end = in + std::min<ptrdiff_t>(end - in - 1, 2 * 32);
      for (; in < pairs_end && in[0] - 0x81u <= 0xFEu - 0x81u && in[1] >= 0x40;
           in += 2, next += 3) {
        const textops::Gb18030PairUtf8& utf8 = pairs[(in[0] - 0x81) * 192 + in[1] - 0x40];
        if (utf8[0] == 0) break;
        std::memcpy(next, utf8.data(), utf8.size());
      }
      if (in < end && *in >= 0x80) next = AppendOtherGb18030(in, end, text_ends, next);
      continue;
    }
    if (byte == '\0') {
      text_ends = true;
      break;
    }
    ++in;
    if (byte == '\n' && !cr_lf) {
      next = Put(next, kContentEnd);
      in_line = false;
      open_line();
    } else if (byte == '\r' && cr_lf && in < end && *in == '\n') {
      ++in;
      next = Put(next, kContentEnd);
      in_line = false;
      open_line();
    } else if (kByteKinds[byte] == ByteKind::kMarkup) {
      next = Put(next, Reference(static_cast<char>(byte)));
    } else if (byte == '\t' || byte == '\n') {
      *next++ = static_cast<char>(byte);
    } else {
      next = Put(next, kReplacement);
    }
  }
  if (text_ends && in_line) {
    next = Put(next, kContentEnd);
    in_line = false;
  }
  room.Close(next);
  return static_cast<size_t>(in - begin);
}

void AppendContentStart(std::string& out) { out.append(kContentStart); }

void AppendContentText(std::string& out, std::string_view part) {
  AppendEscaped(out, part, /*in_attribute=*/false);
}

void AppendContentEnd(std::string& out) { out.append(kContentEnd); }

void AppendContentPart(std::string& out, std::string_view part, bool line_ends, bool& in_line) {
  if (!in_line && line_ends) {
    AppendContentLine(out, part);
    return;
  }
  if (!in_line) AppendContentStart(out);
  AppendContentText(out, part);
  if (line_ends) AppendContentEnd(out);
  in_line = !line_ends;
}

void AppendEntryTail(std::string& out) { out.append("</entry>").append(kCrLf); }

void AppendTemplateTail(std::string& out) { out.append("</template>"); }

}  // namespace conversion
