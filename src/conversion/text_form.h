// The form of a text file (its byte-order mark, its encoding, its line
// breaks) and the first pass over the file that finds it.
#ifndef CONVERSION_TEXT_FORM_H_
#define CONVERSION_TEXT_FORM_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "conversion/file_pieces.h"
#include "textops/files.h"

namespace conversion {

enum class TextForm { kUtf8, kGb18030, kBig5, kUtf16Le, kUtf16Be };

// What a text without a byte-order mark is taken for: what the first pass
// finds (kAuto), or what the caller says.
enum class TextEncoding { kAuto, kUtf8, kGb18030, kBig5 };

// What the first pass finds out about a text file.
struct TextSurvey {
  TextForm form = TextForm::kUtf8;
  size_t mark_size = 0;                 // the byte-order mark, dropped
  uint64_t end = FilePieces::kNoLimit;  // where the text ends in the file, when known
  bool has_text = false;
  bool cr_lf = false;  // the text breaks at CR LF, else at LF
  // The form and the line breaks are a guess from the beginning of the
  // text: UTF-8, breaking as its first line does. The second pass is then
  // the only one, and finds out whether the guess holds.
  bool guessed = false;
  // The caller said what the text is: in UTF-8, invalid sequences are
  // replaced rather than taken for another encoding.
  bool given = false;
};

// The first pass, from the file's first byte: a UTF-16 byte-order mark
// (either order) makes the text UTF-16 up to its first U+0000; any other
// text ends at its first NUL byte, and a UTF-8 byte-order mark is dropped.
// With kAuto, the text is UTF-8 when it is valid UTF-8, else Big5 when its
// two-byte characters say so (textops/big5_evidence.h), else GB18030; with
// another `encoding` it is what that says, or UTF-8 after a UTF-8
// byte-order mark. The text breaks at CR LF when it
// holds one, else at LF. The pass stops once nothing it finds can change,
// or, when it `may_guess` (only with kAuto), at the first piece in which a
// text in bytes is valid UTF-8 so far and holds a line break. Returns
// nullopt, with `result` set, when reading fails or a stop is requested.
std::optional<TextSurvey> SurveyTextFile(textops::SequentialFile& file, size_t piece_size,
                                         const ReadHooks& hooks, bool may_guess, ReadResult& result,
                                         TextEncoding encoding = TextEncoding::kAuto);

// Returns the length of the longest beginning of `bytes` that ends between
// two UTF-8 characters, leaving out a last character that the next bytes
// may complete. Bytes that are not UTF-8 may be cut anywhere.
size_t WholeUtf8Characters(std::string_view bytes);

}  // namespace conversion

#endif  // CONVERSION_TEXT_FORM_H_
