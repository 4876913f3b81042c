// The template document of a text file built the simple way, with the whole
// file in memory: decoded in one go, split in one go. The streaming job must
// give the same bytes for every file and every piece size.
#ifndef TESTS_CONVERSION_REFERENCE_DOCUMENT_H_
#define TESTS_CONVERSION_REFERENCE_DOCUMENT_H_

#include <string>
#include <string_view>

namespace testing_support {

// Returns the template document titled `title` (UTF-8) for the text file
// content `bytes`; empty when the file gives no line.
std::string ReferenceDocument(std::string bytes, std::string_view title);

}  // namespace testing_support

#endif  // TESTS_CONVERSION_REFERENCE_DOCUMENT_H_
