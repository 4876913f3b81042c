// Conversions between the program's code page (GB18030), UTF-8 and UTF-16,
// with the program's own GB18030 codec, the same on every platform; and the
// program's own Big5 decoder, for texts written in Traditional Chinese.
//
// None of them fails: an invalid or incomplete sequence in the input becomes
// U+FFFD when the target is UTF-8, and "?" when the target is the program's
// code page; the valid parts around it are converted as usual. An invalid
// sequence is replaced and skipped by one byte (one code unit in UTF-16), so
// its remaining bytes are read again; a sequence cut short by the end of the
// input is replaced once as a whole.
#ifndef TEXTOPS_CODEPAGE_H_
#define TEXTOPS_CODEPAGE_H_

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace textops {

// Returns `text`, in the program's code page, converted to UTF-8.
std::string TextToUtf8(std::string_view text);

// Appends the UTF-8 of `text`, a piece of a text in the program's code page,
// to `out`, and returns the number of bytes of `text` it converted. When
// `at_end` is false, it stops before a character that the end of `text` may
// cut short (at most 3 bytes), which the caller passes again in front of the
// next piece; when true, it converts all of `text`. However a text is cut into
// pieces, the UTF-8 appended is TextToUtf8 of the whole.
std::size_t AppendTextAsUtf8(std::string_view text, bool at_end, std::string& out);

// The pieces of the GB18030 decoder, for a decoder that does more as it
// goes, such as writing the text into a document.

// The UTF-8 of a two-byte form `lead trail` (lead 81..FE, trail 40..FF) that
// stands for a character from U+0800 to U+FFFD, at (lead - 0x81) * 192 +
// trail - 0x40: three bytes, and a fourth that the next character may
// overwrite. The first byte is 0 for every other form.
using Gb18030PairUtf8 = std::array<char, 4>;
const Gb18030PairUtf8* Gb18030PairsAsUtf8();

// Writes the UTF-8 of the two-byte forms of `pairs` (Gb18030PairsAsUtf8())
// that follow one another from `in`, each starting before `pairs_end`, to
// `out`, 4 bytes at a time, and moves both past them. Stops at the first
// byte that does not start one of them.
inline void AppendGb18030Pairs(const Gb18030PairUtf8* pairs, const unsigned char*& in,
                               const unsigned char* pairs_end, char*& out) {
  for (; in < pairs_end && in[0] - 0x81u <= 0xFEu - 0x81u && in[1] >= 0x40; in += 2, out += 3) {
    const Gb18030PairUtf8& utf8 = pairs[(in[0] - 0x81) * 192 + in[1] - 0x40];
    if (utf8[0] == 0) return;
    std::memcpy(out, utf8.data(), utf8.size());
  }
}

// Decodes the character at the front of `text`, in the program's code page,
// as AppendTextAsUtf8 does, into its UTF-8 at `out` (room for 4 bytes).
// Returns the number of bytes of `text` it took and the end of the UTF-8; it
// takes and writes nothing when the end of `text` cuts the character short
// and `at_end` is false. `text` is not empty.
struct DecodedCharacter {
  std::size_t used;
  char* out;
};
DecodedCharacter DecodeTextCharacter(std::string_view text, bool at_end, char* out);

// Big5 as code page 950 reads it, with the Hong Kong characters of
// Big5-HKSCS where code page 950 has none: a byte below 0x80 is itself, 0x80
// is U+0080, and a lead 81..FE with a trail is a pair (a few of the Hong Kong
// pairs stand for a letter and a combining mark). 0xFF and a pair that is no
// character are invalid sequences; a lead at the end is cut short.

// Returns `big5` converted to UTF-8.
std::string Big5ToUtf8(std::string_view big5);

// AppendTextAsUtf8 for Big5: stops before a lead byte at the end of `big5`
// when `at_end` is false.
std::size_t AppendBig5AsUtf8(std::string_view big5, bool at_end, std::string& out);

// The UTF-8 of the Big5 pair `lead trail` (lead 81..FE, trail 40..FF) at
// (lead - 0x81) * 192 + trail - 0x40: `size` bytes, 0 when the pair is no
// character.
struct Big5PairUtf8 {
  std::array<char, 4> bytes;
  unsigned char size;
};
const Big5PairUtf8* Big5PairsAsUtf8();

// Appends `bytes`, a piece of a text meant as UTF-8, to `out` with every
// invalid sequence replaced by U+FFFD, as AppendTextAsUtf8 replaces them;
// stops before a character that the end of `bytes` may cut short when
// `at_end` is false, and returns the number of bytes it took.
std::size_t AppendUtf8Repaired(std::string_view bytes, bool at_end, std::string& out);

// Returns `utf8` converted to the program's code page. The few private-use
// characters that GB18030 lacks are invalid sequences here.
std::string Utf8ToText(std::string_view utf8);

// Returns the UTF-8 form of `text` followed by one zero byte; the empty text
// gives the empty result, without a zero byte.
std::string TextToUtf8Bytes(std::string_view text);

// Returns the UTF-8 bytes `bytes` converted to the program's code page, up to
// the first zero byte. So Utf8BytesToText(TextToUtf8Bytes(t)) == t for a text
// t of GB18030 characters, with one exception: a lone 0x80, which reads as the
// euro sign of code page 936, comes back as A2 E3, the sign's GB18030 form.
// (GB18030 itself has six characters with a second, four-byte form, such as
// FE 51 and 95 32 90 31; those come back in their two-byte form.)
std::string Utf8BytesToText(std::string_view bytes);

// Returns the UTF-16 code units `bytes` (little-endian unless `big_endian`)
// decoded into UTF-8. A lone surrogate or an odd last byte becomes U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, bool big_endian);

// Appends the UTF-8 of `bytes`, a piece of UTF-16, to `out` as
// AppendTextAsUtf8 does: when `at_end` is false, it stops before a code unit
// or surrogate pair that the end of `bytes` may cut short (at most 3 bytes),
// and returns the number of bytes converted. However the UTF-16 is cut into
// pieces, the UTF-8 appended is Utf16ToUtf8 of the whole.
std::size_t AppendUtf16AsUtf8(std::string_view bytes, bool big_endian, bool at_end,
                              std::string& out);

// Returns `text`, in the program's code page, in UTF-16: the form in which the
// Windows API takes texts.
std::u16string TextToUtf16(std::string_view text);

// Returns the UTF-16 `utf16` converted to the program's code page. A lone
// surrogate becomes the GB18030 form of U+FFFD.
std::string Utf16ToText(std::u16string_view utf16);

// Returns the arguments that follow the program's name, as texts: from the
// UTF-8 of main's `argv` or, on Windows, from the UTF-16 of wmain's, which
// holds every file name where the ANSI code page does not.
std::vector<std::string> ArgumentTexts(int argc, char** argv);
#ifdef _WIN32
std::vector<std::string> ArgumentTexts(int argc, wchar_t** argv);
#endif

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF). The empty string is valid.
bool IsValidUtf8(std::string_view bytes);

}  // namespace textops

#endif  // TEXTOPS_CODEPAGE_H_
