#include "conversion/template_document.h"

#include <algorithm>
#include <array>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "textops/codepage.h"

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

// True for a byte that needs a look when it goes into character data, or
// into an attribute value when `in_attribute`.
bool NeedsLook(char byte, bool in_attribute) {
  const ByteKind kind = kByteKinds[static_cast<unsigned char>(byte)];
  return kind != ByteKind::kPlain && (in_attribute || kind != ByteKind::kAttributeMarkup);
}

// Appends `text` to `out` as character data, or as an attribute value when
// `in_attribute`.
void AppendEscaped(std::string& out, std::string_view text, bool in_attribute) {
  size_t run_start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!NeedsLook(text[i], in_attribute)) continue;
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
  out.append(kContentStart);
  AppendEscaped(out, line, /*in_attribute=*/false);
  out.append(kContentEnd);
}

namespace {

// The forms of text that content elements are written from as they are read.
enum class Form { kUtf8, kGb18030 };

// True for a byte that goes into character data as it stands, for all that
// the byte itself shows: in UTF-8 it may start U+FFFE or U+FFFF.
template <Form form>
bool IsPlain(unsigned char byte) {
  if (byte < 0x20 || byte == '&' || byte == '<' || byte == '>') return false;
  return form == Form::kUtf8 ? byte != 0xEF : byte < 0x80;
}

// Copies the bytes at `in` that go into character data as they stand, up to
// 16 of them, to `out`, which has room for 16. Returns how many it copied. In
// UTF-8 those are all but controls, markup and U+FFFE and U+FFFF; in GB18030
// the bytes below 0x80 but controls and markup.
template <Form form>
size_t CopyPlain(const unsigned char* in, const unsigned char* end, char* out) {
#ifdef __SSE2__
  // UTF-8 is looked at 18 bytes at a time, so that a U+FFFE or U+FFFF is
  // found whole.
  if (end - in >= (form == Form::kUtf8 ? 18 : 16)) {
    const auto load = [in](int at) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at));
    };
    const auto is = [](__m128i bytes, char value) {
      return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(value));
    };
    const __m128i bytes = load(0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x1F)), bytes);
    const __m128i markup =
        _mm_or_si128(_mm_or_si128(is(bytes, '&'), is(bytes, '<')), is(bytes, '>'));
    int mask = _mm_movemask_epi8(_mm_or_si128(control, markup));
    if constexpr (form == Form::kUtf8) {
      // EF BF BE and EF BF BF: the last byte with its lowest bit set is BF.
      const __m128i non_character =
          _mm_and_si128(_mm_and_si128(is(bytes, '\xEF'), is(load(1), '\xBF')),
                        is(_mm_or_si128(load(2), _mm_set1_epi8(1)), '\xBF'));
      mask |= _mm_movemask_epi8(non_character);
    } else {
      mask |= _mm_movemask_epi8(bytes);  // the sign bits are the bytes from 0x80 on
    }
    return mask == 0 ? 16 : static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  size_t count = 0;
  for (; count < 16 && in + count < end && IsPlain<form>(in[count]); ++count) {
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

// Decodes the GB18030 character at `in`, which starts with a byte from 0x80
// on, to `out`; moves `in` past it and returns the end of its UTF-8. The
// text ends at `end`, or at a zero byte among the character's bytes; a
// character cut short where the text does not end is an invalid byte.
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

// Writes the GB18030 characters at `in`, which starts with a byte from 0x80
// on, to `out`: a run of the two-byte forms of `pairs`, the table, or one
// other character. Moves `in` past them and returns the end of their UTF-8.
char* AppendGb18030(const unsigned char*& in, const unsigned char* end, bool text_ends,
                    const textops::Gb18030PairUtf8* pairs, char* out) {
  const unsigned char* const start = in;
  textops::AppendGb18030Pairs(pairs, in, in + std::min<ptrdiff_t>(end - in - 1, 2 * 32), out);
  return in == start ? AppendOtherGb18030(in, end, text_ends, out) : out;
}

template <Form form>
size_t AppendContentElements(std::string& out, std::string_view text, bool cr_lf, bool text_ends,
                             bool& in_line) {
  const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = begin + text.size();
  // Most texts and their markup take less than one and a half times their
  // size, or twice in GB18030, which has Chinese characters in two bytes
  // rather than three; the room grows where they take more.
  Room room(out, form == Form::kUtf8 ? text.size() + text.size() / 2 : 2 * text.size());
  const textops::Gb18030PairUtf8* const pairs =
      form == Form::kGb18030 ? textops::Gb18030PairsAsUtf8() : nullptr;
  char* next = room.start();
  const unsigned char* in = begin;
  // An element is open wherever a character may follow.
  const auto open_line = [&] {
    if (!in_line && in < end && *in != '\0') {
      next = Put(next, kContentStart);
      in_line = true;
    }
  };
  const auto end_line = [&] {
    next = Put(next, kContentEnd);
    in_line = false;
    open_line();
  };
  open_line();
  while (in < end) {
    // A step writes at most 16 bytes and a line's end and start, or 32
    // characters of the table.
    next = room.Make(next);
    const size_t plain = CopyPlain<form>(in, end, next);
    in += plain;
    next += plain;
    if (plain == 16 || in == end) continue;
    const unsigned char byte = *in;
    if (byte >= 0x80) {
      if constexpr (form == Form::kGb18030) {
        next = AppendGb18030(in, end, text_ends, pairs, next);
      } else if (IsNonCharacterAt(
                     {reinterpret_cast<const char*>(in), static_cast<size_t>(end - in)}, 0)) {
        next = Put(next, kReplacement);
        in += 3;
      } else {
        *next++ = static_cast<char>(*in++);
      }
      continue;
    }
    if (byte == '\0') {
      text_ends = true;
      break;
    }
    ++in;
    if (byte == '\n' && !cr_lf) {
      end_line();
    } else if (byte == '\r' && cr_lf && in < end && *in == '\n') {
      ++in;
      end_line();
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

}  // namespace

size_t AppendContentLines(std::string& out, std::string_view text, bool cr_lf, bool text_ends,
                          bool& in_line) {
  return AppendContentElements<Form::kUtf8>(out, text, cr_lf, text_ends, in_line);
}

size_t AppendGb18030ContentLines(std::string& out, std::string_view text, bool cr_lf,
                                 bool text_ends, bool& in_line) {
  return AppendContentElements<Form::kGb18030>(out, text, cr_lf, text_ends, in_line);
}

void AppendEntryTail(std::string& out) { out.append("</entry>").append(kCrLf); }

void AppendTemplateTail(std::string& out) { out.append("</template>"); }

}  // namespace conversion
