// A chunk of a text and the content elements (template_document.h) of its
// lines. The second pass over a text file cuts the text into chunks where
// decoding starts afresh: just after a line break (LF is never a byte of
// another character in any form the program reads, and the decoders never
// take it into one), or, in a line longer than a piece, where the reading
// thread has decoded it up to. Each chunk is decoded, split and escaped in
// one go, on whichever thread builds it.
#ifndef CONVERSION_CHUNK_CONTENT_H_
#define CONVERSION_CHUNK_CONTENT_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "conversion/file_pieces.h"
#include "conversion/text_form.h"

namespace conversion {

// One chunk of the text and the content elements it gives.
struct Chunk {
  std::string bytes;  // the file's bytes, or UTF-8 text when `decoded`
  bool decoded = false;
  bool line_open = false;    // the chunk starts inside a line
  bool text_ends = false;    // the text ends in the chunk; also set on a U+0000
  bool guess_wrong = false;  // the chunk shows that the survey guessed wrong
  std::string xml;           // the content elements of its lines
  bool done = false;         // guarded by the pipeline's mutex while in flight
};

// Decodes, splits and escapes a chunk of the text that `survey` describes
// into its content elements, decoding into `decoded`. Leaves a chunk that
// shows a wrong guess without them.
void BuildChunkContent(Chunk& chunk, const TextSurvey& survey, std::string& decoded);

// A piece of the file decoded into UTF-8 text that holds whole characters.
struct DecodedPiece {
  std::string_view text;     // in the piece itself or in the decoding buffer
  size_t used = 0;           // the bytes of the piece that the text stands for
  bool text_ends = false;    // the text ends with the piece
  bool guess_wrong = false;  // the survey guessed UTF-8, and the piece is not
};

// Decodes the current piece, into `decoded` where it is not UTF-8 already.
DecodedPiece DecodePiece(const FilePieces& pieces, const TextSurvey& survey, std::string& decoded);

}  // namespace conversion

#endif  // CONVERSION_CHUNK_CONTENT_H_
