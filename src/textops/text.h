// Texts and the operations that walk them.
//
// A text is a std::string of bytes in the program's code page (GB18030, the
// superset of code page 936) that holds no zero byte. Lengths and positions
// count bytes. Where a text is walked by characters, the double-byte walk
// applies: a byte below 0x80 is one character, a byte of 0x80 or more starts a
// two-byte character and takes the next byte with it, whatever it is.
#ifndef TEXTOPS_TEXT_H_
#define TEXTOPS_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace textops {

// Returns -1, 0 or 1 as `a` sorts before, equal to or after `b`. Bytes compare
// as unsigned values; a text that begins the other is the smaller; case counts.
int CompareText(std::string_view a, std::string_view b);

// Returns -1, 0 or 1 as `a` sorts before, equal to or after `b` in the order
// in which people number their files ("第2章" before "第10章"):
// - a run of digits, ASCII "0"-"9" and full-width "０"-"９" alike, compares as
//   the number it writes, of any length; at equal values the run with fewer
//   leading zeros comes first ("1" < "01" < "001"). Among the other
//   characters a run sorts where an ASCII digit does.
// - ASCII letters compare without regard to case, as their lower case.
// - Every other character compares as CompareText compares it (code page
//   byte order, which is pinyin order for the common Chinese characters).
// Texts that are equal under these rules compare by CompareText, so the order
// is total: 0 only for equal texts.
int CompareNaturally(std::string_view a, std::string_view b);

// Returns `text` with the ASCII letters raised (ToUpperCase) or lowered
// (ToLowerCase) wherever the double-byte walk reaches them as one-byte
// characters. Both bytes of a two-byte character stay as they are, also where
// the second one has the value of an ASCII letter.
std::string ToUpperCase(std::string_view text);
std::string ToLowerCase(std::string_view text);

// Returns the pieces of `text` between occurrences of `delimiter`, as views
// into `text`.
// - The empty text gives no piece; a text without the delimiter gives itself.
// - An empty piece before a leading delimiter or between two delimiters is
//   kept; a delimiter at the very end adds no empty last piece.
// - A delimiter made only of bytes below 0x30 is found at every byte (such a
//   byte never follows a lead byte inside a character: the second byte of a
//   two-byte character is 0x40 or more, the second and fourth bytes of a
//   four-byte GB18030 character are 0x30 to 0x39). Any other delimiter is
//   looked for only where the double-byte walk starts a character, so no
//   byte after a lead byte ever begins a match.
// REQUIRES: `delimiter` is not empty.
std::vector<std::string_view> SplitText(std::string_view text, std::string_view delimiter);

// Returns the position of the first `byte` in `bytes` at or after `from`, or
// std::string_view::npos when there is none: std::memchr, 16 bytes at a time
// on every platform (the C library of Windows searches byte by byte).
// REQUIRES: `from` <= `bytes.size()`.
size_t FindByte(std::string_view bytes, char byte, size_t from = 0);

// Returns the bytes of `bytes` before its first zero byte, or all of them when
// it has none. Takes its argument by value so that a moved-in string is cut in
// place.
std::string BytesToText(std::string bytes);

}  // namespace textops

#endif  // TEXTOPS_TEXT_H_
