#include "conversion/text_file_content.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "conversion/chunk_content.h"
#include "conversion/text_form.h"

namespace conversion {
namespace {

// Reads the first piece of the second pass, without the byte-order mark.
bool StartSecondPass(FilePieces& pieces, const TextSurvey& survey) {
  if (!pieces.Next(0)) return false;
  for (size_t mark = survey.mark_size;;) {
    const size_t skip = std::min(mark, pieces.piece().size());
    pieces.Skip(skip);
    mark -= skip;
    if (mark == 0 || pieces.at_end()) return true;
    if (!pieces.Next(0)) return false;
  }
}

// Returns the length of the beginning of `piece` that ends with its last line
// break, or npos when it holds none. In UTF-16 a break is a LF code unit
// (the piece starts at a code unit).
size_t AfterLastLineBreak(std::string_view piece, TextForm form) {
  if (form != TextForm::kUtf16Le && form != TextForm::kUtf16Be) {
    const size_t lf = piece.rfind('\n');
    return lf == std::string_view::npos ? lf : lf + 1;
  }
  const std::string_view lf =
      form == TextForm::kUtf16Le ? std::string_view("\n\0", 2) : std::string_view("\0\n", 2);
  for (size_t at = piece.size() / 2 * 2; at >= 2; at -= 2) {
    if (piece.substr(at - 2, 2) == lf) return at;
  }
  return std::string_view::npos;
}

// Where a chunk of bytes may end in `piece`: not at its last byte, which may
// be the end of the text. At the end of the text a four-byte GB18030 form cut
// short takes the bytes after it, a LF among them, into one U+FFFD; with
// more text behind it, its first byte alone is invalid. A chunk followed by a
// byte of the piece decodes as it does in the whole text. In UTF-16 a LF is
// never taken into another character.
std::string_view Lookahead(std::string_view piece, bool utf16) {
  return utf16 || piece.empty() ? piece : piece.substr(0, piece.size() - 1);
}

// True when the character before the line break that ends `bytes` is CR.
bool CrBeforeLastBreak(std::string_view bytes, TextForm form) {
  if (form == TextForm::kUtf16Le) return bytes.ends_with(std::string_view("\r\0\n\0", 4));
  if (form == TextForm::kUtf16Be) return bytes.ends_with(std::string_view("\0\r\0\n", 4));
  return bytes.ends_with("\r\n");
}

// The second pass on worker threads. Returns nullopt when the survey
// guessed, and guessed wrong; the sink may have had content by then.
std::optional<ReadResult> BuildContentInParallel(textops::SequentialFile& file,
                                                 const TextSurvey& survey, size_t piece_size,
                                                 unsigned workers, const ReadHooks& hooks,
                                                 const ContentSink& sink) {
  if (!file.Rewind()) return ReadResult::kReadFailed;
  // Chunks of a quarter piece keep the memory of those in flight small. A
  // pass after a guess is the only one, and counts for both.
  FilePieces pieces(file, std::max<size_t>(1, piece_size / 4), survey.end, hooks,
                    survey.guessed ? 2 : 1);
  if (!StartSecondPass(pieces, survey)) return pieces.Failure();
  const bool utf16 = survey.form == TextForm::kUtf16Le || survey.form == TextForm::kUtf16Be;
  // Only a text guessed to break at LF needs to look for a CR LF between
  // two chunks; such a text is UTF-8, its chunks' bytes are its text.
  const bool find_cr_lf_between_chunks = survey.guessed && !survey.cr_lf;
  bool after_cr = false;
  ChunkPipeline pipeline(workers, survey, sink, hooks.start_thread);
  std::string decoded;  // a long line's
  bool line_open = false;
  for (;;) {
    const std::string_view piece = pieces.piece();
    Chunk& chunk = pipeline.NewChunk();
    chunk.line_open = line_open;
    size_t used = piece.size();
    if (pieces.at_end()) {
      chunk.bytes.assign(piece);
      chunk.text_ends = true;
    } else if (const size_t cut = AfterLastLineBreak(Lookahead(piece, utf16), survey.form);
               cut != std::string_view::npos) {
      chunk.bytes.assign(piece.substr(0, cut));
      // A NUL right after the break ends the text with the chunk.
      chunk.text_ends = !utf16 && piece[cut] == '\0';
      line_open = survey.cr_lf && !CrBeforeLastBreak(chunk.bytes, survey.form);
      used = cut;
    } else {
      // A line longer than a piece (or a piece whose only break is its last
      // byte): decoded here, up to a character that the next piece may
      // complete, and not between a CR and a LF that may come after it.
      chunk.decoded = true;
      const DecodedPiece decoded_piece = DecodePiece(pieces, survey, decoded);
      used = decoded_piece.used;
      chunk.text_ends = decoded_piece.text_ends;
      chunk.guess_wrong = decoded_piece.guess_wrong;
      chunk.bytes.assign(decoded_piece.text);
      if (survey.cr_lf && !chunk.text_ends && chunk.bytes.ends_with('\r')) {
        chunk.bytes.pop_back();
        used -= utf16 ? 2 : 1;
      }
      if (chunk.bytes.ends_with('\n')) {
        line_open = survey.cr_lf && !chunk.bytes.ends_with("\r\n");
      } else {
        line_open = line_open || !chunk.bytes.empty();
      }
    }
    if (find_cr_lf_between_chunks && !chunk.bytes.empty()) {
      chunk.guess_wrong = chunk.guess_wrong || (after_cr && chunk.bytes.front() == '\n');
      after_cr = chunk.bytes.back() == '\r';
    }
    if (!chunk.bytes.empty() || chunk.text_ends || chunk.guess_wrong) {
      const bool last = chunk.text_ends || chunk.guess_wrong;
      ChunkPipeline::Status status = pipeline.Submit();
      if (status == ChunkPipeline::Status::kGoOn && last) status = pipeline.Finish();
      switch (status) {
        case ChunkPipeline::Status::kGoOn:
          break;
        case ChunkPipeline::Status::kTextEnded:
          return ReadResult::kRead;
        case ChunkPipeline::Status::kSinkStopped:
          return ReadResult::kStopped;
        case ChunkPipeline::Status::kGuessWrong:
          return std::nullopt;
      }
    }
    if (!pieces.Next(piece.size() - used)) return pieces.Failure();
  }
}

// Reads with `read()`, and counts the bytes a pass that ended early did not
// read, so that the job's count reaches its total.
template <typename Read>
ReadResult CountingTheRest(textops::SequentialFile& file, const ReadHooks& hooks,
                           const Read& read) {
  if (hooks.bytes_read == nullptr) return read();
  const uint64_t before = hooks.bytes_read->load(std::memory_order_relaxed);
  const ReadResult result = read();
  const uint64_t counted = hooks.bytes_read->load(std::memory_order_relaxed) - before;
  const uint64_t whole = 2 * file.Size();
  if (counted < whole) hooks.bytes_read->fetch_add(whole - counted, std::memory_order_relaxed);
  return result;
}

// Takes back what the count grew by since it was `before`.
void Uncount(const ReadHooks& hooks, uint64_t before) {
  if (hooks.bytes_read == nullptr) return;
  hooks.bytes_read->fetch_sub(hooks.bytes_read->load(std::memory_order_relaxed) - before,
                              std::memory_order_relaxed);
}

uint64_t Counted(const ReadHooks& hooks) {
  return hooks.bytes_read == nullptr ? 0 : hooks.bytes_read->load(std::memory_order_relaxed);
}

}  // namespace

ReadResult ReadTextFileContent(textops::SequentialFile& file, const ContentSink& sink,
                               size_t piece_size, unsigned workers, const ReadHooks& hooks,
                               const std::function<void()>& restart, TextEncoding encoding) {
  const auto second_pass = [&](const TextSurvey& survey) {
    return BuildContentInParallel(file, survey, piece_size, workers, hooks, sink);
  };
  return CountingTheRest(file, hooks, [&] {
    const uint64_t before = Counted(hooks);
    ReadResult result = ReadResult::kRead;
    std::optional<TextSurvey> survey = SurveyTextFile(
        file, piece_size, hooks, /*may_guess=*/static_cast<bool>(restart), result, encoding);
    if (survey && survey->guessed) {
      Uncount(hooks, before);  // the pass after a guess counts every byte twice
      if (const std::optional<ReadResult> read = second_pass(*survey)) return *read;
      restart();
      Uncount(hooks, before);
      if (!file.Rewind()) return ReadResult::kReadFailed;
      survey = SurveyTextFile(file, piece_size, hooks, /*may_guess=*/false, result, encoding);
    }
    if (!survey || !survey->has_text) return result;
    // Without a guess, the second pass reads the text as the first found it.
    return second_pass(*survey).value();
  });
}

}  // namespace conversion
