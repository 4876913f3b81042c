// The content of a text file: the content elements (template_document.h) of
// its lines in UTF-8, read as a stream in pieces of a fixed size, so that
// memory does not grow with the file.
//
// The text of a file: UTF-16 with a byte-order mark (either order) is
// decoded and taken up to its first U+0000. Any other file is taken up to its
// first NUL byte; a UTF-8 byte-order mark is dropped; text that is valid UTF-8
// is kept as it is, any other text is decoded as GB18030, or as Big5 when its
// characters say so (text_form.h), unless the caller says what it is.
// Invalid sequences become U+FFFD. The text breaks into lines at CR LF, or at LF when it holds
// no CR LF at all. Empty lines before a leading break or between two breaks
// are lines; a break at the very end adds no empty line.
#ifndef CONVERSION_TEXT_FILE_CONTENT_H_
#define CONVERSION_TEXT_FILE_CONTENT_H_

#include <cstddef>
#include <functional>

#include "conversion/chunk_pipeline.h"
#include "conversion/file_pieces.h"
#include "conversion/text_form.h"
#include "textops/files.h"

namespace conversion {

// The size of the pieces in which ReadTextFileContent reads a file.
inline constexpr size_t kTextFilePieceSize = 1 << 20;

// Reads `file` from its first byte, twice, and gives `sink` its content, in
// order: AppendContentLine of each line. Returns kRead when all of it went to
// `sink`, kStopped when `sink` returned false.
//
// The first pass (text_form.h) finds what needs the whole text (the
// byte-order mark, whether the text is valid UTF-8, whether it holds CR LF).
// The second cuts the text into chunks of about a quarter piece at line
// breaks, and decodes, splits and escapes them on `workers` threads
// (chunk_pipeline.h), while the calling thread reads the file and hands the
// content to `sink` in order. A text of one piece is built on the calling
// thread. When the file changes between the passes, the sink gets the
// well-formed content of what the second pass reads.
//
// `encoding` says what a text without a byte-order mark is (text_form.h).
// With `restart` and kAuto, the first pass may stop at the first piece in which the
// text so far is valid UTF-8 and holds a line break, and guess that the
// whole text is UTF-8 and breaks as its first line does (at CR LF when that
// line ends with one); the second pass is then the only one. When the text
// proves the guess wrong, the reading calls `restart`, which must undo all
// that `sink` has had, and reads the file again with both passes.
//
// The hooks' count grows by the bytes read on both passes (twice by those of
// a single pass after a guess; a wrong guess takes back what it added); by
// twice the file's size in all when the reading ends, also when a pass ends
// early.
// REQUIRES: `piece_size` > 0, `workers` > 0.
ReadResult ReadTextFileContent(textops::SequentialFile& file, const ContentSink& sink,
                               size_t piece_size, unsigned workers, const ReadHooks& hooks = {},
                               const std::function<void()>& restart = {},
                               TextEncoding encoding = TextEncoding::kAuto);

}  // namespace conversion

#endif  // CONVERSION_TEXT_FILE_CONTENT_H_
