// An oracle for template files, written apart from the program's own code:
// it reads a template file back as an outside application would (Base64, then
// a real XML parser), and it works out which lines a decoded text must give.
// Shared by the job tests, the property test and the fuzzer.
#ifndef TESTS_CONVERSION_TEMPLATE_ORACLE_H_
#define TESTS_CONVERSION_TEMPLATE_ORACLE_H_

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// Returns the bytes that `text` encodes as padded Base64 (RFC 4648, section 4).
// Nullopt unless `text` is exactly such an encoding: a multiple of 4
// characters of the alphabet, "=" only as the last one or two, unused bits 0.
std::optional<std::string> DecodeBase64(std::string_view text);

// What a template document holds, as the XML parser reports it (UTF-8).
struct TemplateEntry {
  std::string title;
  std::vector<std::string> lines;  // The text of each content element, in order.
  bool operator==(const TemplateEntry&) const = default;
};
// Prints `entry` as title: [lines], for test failures.
void PrintTo(const TemplateEntry& entry, std::ostream* out);
struct TemplateContent {
  std::string template_title;
  std::vector<TemplateEntry> entries;  // In document order.
};

// Decodes the template file `file` and parses the document with expat.
// Returns nullopt and sets `error` unless the file is Base64 of a well-formed
// XML document declared as UTF-8 and shaped as template(title) >
// entry(title)+ > content+, with nothing but whitespace between the elements.
std::optional<TemplateContent> ReadTemplateFile(std::string_view file, std::string& error);

// Returns the code points of `bytes`; nullopt unless it is well-formed UTF-8
// (no overlong forms, no surrogates, nothing above U+10FFFF).
std::optional<std::u32string> DecodeUtf8(std::string_view bytes);

// Returns `text` in UTF-8. REQUIRES: no surrogates, nothing above U+10FFFF.
std::string EncodeUtf8(std::u32string_view text);

// Returns, in UTF-8, the lines that a template file must hold for the decoded
// text `text`: cut at the first NUL, every character that XML 1.0 does not
// allow replaced by U+FFFD, split at CR LF, or at LF when there is no CR LF.
// A separator at the very end adds no empty last line.
std::vector<std::string> ExpectedLines(std::u32string_view text);

}  // namespace testing_support

#endif  // TESTS_CONVERSION_TEMPLATE_ORACLE_H_
