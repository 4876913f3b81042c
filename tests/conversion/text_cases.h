// Text files and the lines they hold, and a read of a text file's content,
// for the tests of the text reader.
#ifndef TESTS_CONVERSION_TEXT_CASES_H_
#define TESTS_CONVERSION_TEXT_CASES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "conversion/text_file_content.h"
#include "support/memory_file.h"

namespace testing_support {

// What a read gave: the content elements of the lines (as undone by every
// restart), the result, the restarts and the bytes counted.
struct Content {
  std::string xml;
  conversion::ReadResult result;
  int restarts = 0;
  uint64_t bytes_counted = 0;
};

// Reads `file` as `encoding`; when `may_guess`, with a restart that undoes
// the content.
Content ReadContent(MemoryFile& file, size_t piece_size, unsigned workers, bool may_guess = false,
                    conversion::TextEncoding encoding = conversion::TextEncoding::kAuto);

// Names a case read in pieces of `piece_size` on `workers` workers.
std::string Where(const std::string& name, size_t piece_size, unsigned workers);

// The content elements of `lines`.
std::string ContentOf(const std::vector<std::string>& lines);

// The template document titled "t" of a text file that holds `lines`.
std::string DocumentOf(const std::vector<std::string>& lines);

inline constexpr size_t kPieceSizes[] = {1, 2, 3, 4, 5, 6, 7, 64, conversion::kTextFilePieceSize};

struct LineCase {
  std::string name, bytes;
  std::vector<std::string> lines;
};

// Text files in every form (byte-order marks, encodings) and their lines.
const std::vector<LineCase>& FormCases();

// Text files whose lines break in every way, and their lines.
const std::vector<LineCase>& LineBreakCases();

// Reads every case in pieces of every size on 1, 2 and 8 workers, and
// expects the content of its lines; expects too that those are the lines of
// its whole document.
void ExpectTheContentOfTheLines(const std::vector<LineCase>& cases);

}  // namespace testing_support

#endif  // TESTS_CONVERSION_TEXT_CASES_H_
