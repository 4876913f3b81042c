// Conversions between the program's code page (GB18030), UTF-8 and UTF-16.
//
// None of them fails: an invalid or incomplete sequence in the input becomes
// U+FFFD when the target is UTF-8, and "?" when the target is the program's
// code page; the valid parts around it are converted as usual.
#ifndef TEXTOPS_CODEPAGE_H_
#define TEXTOPS_CODEPAGE_H_

#include <string>
#include <string_view>

namespace textops {

// Returns `text`, in the program's code page, converted to UTF-8.
std::string TextToUtf8(std::string_view text);

// Returns `utf8` converted to the program's code page.
std::string Utf8ToText(std::string_view utf8);

// Returns the UTF-8 form of `text` followed by one zero byte; the empty text
// gives the empty result, without a zero byte.
std::string TextToUtf8Bytes(std::string_view text);

// Returns the UTF-8 bytes `bytes` converted to the program's code page, up to
// the first zero byte. So Utf8BytesToText(TextToUtf8Bytes(t)) == t.
std::string Utf8BytesToText(std::string_view bytes);

// Returns the UTF-16 code units `bytes` (little-endian unless `big_endian`)
// decoded into UTF-8. A lone surrogate or an odd last byte becomes U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, bool big_endian);

// Appends the UTF-8 of `text` (in the program's code page) to `out` and
// returns the number of bytes of `text` it took. Unless `at_end`, it stops
// before a sequence that the next bytes may complete; the caller passes those
// bytes again in front of the next ones. Over any split of a text into pieces
// the output is TextToUtf8 of the whole.
size_t AppendTextAsUtf8(std::string_view text, bool at_end, std::string& out);

// The same for UTF-16 code units (little-endian unless `big_endian`): over
// any split the output is Utf16ToUtf8 of the whole.
size_t AppendUtf16AsUtf8(std::string_view bytes, bool big_endian, bool at_end, std::string& out);

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF). The empty string is valid.
bool IsValidUtf8(std::string_view bytes);

}  // namespace textops

#endif  // TEXTOPS_CODEPAGE_H_
