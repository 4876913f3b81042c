#include "conversion/text_file_lines.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "conversion/template_document.h"
#include "textops/codepage.h"
#include "textops/text.h"

namespace conversion {
namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeByteOrderMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeByteOrderMark = "\xFE\xFF";

// Room in front of each piece for the bytes at the end of the one before
// that its reader hands on: the start of a character that the next bytes
// complete, at most 3 bytes with every decoder of the program.
constexpr size_t kMostCarried = 64;

constexpr uint64_t kNoLimit = std::numeric_limits<uint64_t>::max();

// A file read in pieces into one buffer. The bytes at the end of a piece
// that its reader could not use yet go in front of the next piece.
class Pieces {
 public:
  // Each byte read counts `passes` times in the hooks' count.
  Pieces(textops::SequentialFile& file, size_t piece_size, uint64_t limit, const ReadHooks& hooks,
         unsigned passes = 1)
      : file_(file),
        piece_size_(piece_size),
        buffer_(piece_size + kMostCarried, '\0'),
        limit_(limit),
        hooks_(hooks),
        passes_(passes) {}

  std::string_view piece() const { return std::string_view(buffer_).substr(begin_, end_ - begin_); }

  // True when the file, or the part of it to be read, ends with this piece.
  bool at_end() const { return at_end_; }

  // The offset in the file of the piece's first byte.
  uint64_t offset() const { return read_ - (end_ - begin_); }

  // True when the reading ended because a stop was requested.
  bool cancelled() const { return cancelled_; }

  // Reads the next piece, with the last `keep` bytes of this one in front.
  // Returns false when reading fails or a stop was requested.
  bool Next(size_t keep) {
    if (hooks_.stop.stop_requested()) {
      cancelled_ = true;
      return false;
    }
    std::memmove(buffer_.data(), buffer_.data() + end_ - keep, keep);
    // Only a reader that hands on more than a character makes room here.
    if (buffer_.size() - keep < piece_size_) buffer_.resize(keep + piece_size_);
    const size_t want = static_cast<size_t>(std::min<uint64_t>(piece_size_, limit_ - read_));
    const std::optional<size_t> got = want == 0 ? 0 : file_.Read(buffer_.data() + keep, want);
    if (!got) return false;
    read_ += *got;
    if (hooks_.bytes_read != nullptr) {
      hooks_.bytes_read->fetch_add(*got * passes_, std::memory_order_relaxed);
    }
    at_end_ = *got < want || read_ == limit_;
    begin_ = 0;
    end_ = keep + *got;
    return true;
  }

  // Drops the first `count` bytes of the piece.
  void Skip(size_t count) { begin_ += std::min(count, end_ - begin_); }

 private:
  textops::SequentialFile& file_;
  const size_t piece_size_;
  std::string buffer_;
  const uint64_t limit_;
  const ReadHooks& hooks_;
  const unsigned passes_;
  uint64_t read_ = 0;
  size_t begin_ = 0;
  size_t end_ = 0;
  bool at_end_ = false;
  bool cancelled_ = false;
};

enum class Form { kUtf8, kGb18030, kUtf16Le, kUtf16Be };

// What the first pass finds out about a text file.
struct Survey {
  Form form = Form::kUtf8;
  size_t mark_size = 0;     // the byte-order mark, dropped
  uint64_t end = kNoLimit;  // where the text ends in the file, when known
  bool has_text = false;
  bool cr_lf = false;  // the text breaks at CR LF, else at LF
  // The form and the line breaks are a guess from the beginning of the
  // text: UTF-8, breaking as its first line does. The second pass is then
  // the only one, and finds out whether the guess holds.
  bool guessed = false;
};

// Looks for CR LF in a text that comes in pieces.
class CrLfFinder {
 public:
  void Look(std::string_view text) {
    if (found_ || text.empty()) return;
    found_ = after_cr_ && text.front() == '\n';
    for (size_t cr = textops::FindByte(text, '\r'); !found_ && cr != std::string_view::npos;
         cr = textops::FindByte(text, '\r', cr + 1)) {
      found_ = cr + 1 < text.size() && text[cr + 1] == '\n';
    }
    after_cr_ = text.back() == '\r';
  }
  bool found() const { return found_; }

 private:
  bool found_ = false;
  bool after_cr_ = false;
};

// Returns the length of the longest beginning of `bytes` that ends between
// two UTF-8 characters, leaving out a last character that the next bytes
// may complete. Bytes that are not UTF-8 may be cut anywhere.
size_t WholeUtf8Characters(std::string_view bytes) {
  const size_t earliest = bytes.size() - std::min<size_t>(bytes.size(), 4);
  for (size_t at = bytes.size(); at > earliest; --at) {
    const auto byte = static_cast<unsigned char>(bytes[at - 1]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
    const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return at - 1 + length <= bytes.size() ? bytes.size() : at - 1;
  }
  return bytes.size();
}

// Reads the first piece, at least the 3 bytes of a byte-order mark when the
// file has them.
bool ReadHead(Pieces& pieces) {
  if (!pieces.Next(0)) return false;
  while (pieces.piece().size() < kUtf8ByteOrderMark.size() && !pieces.at_end()) {
    if (!pieces.Next(pieces.piece().size())) return false;
  }
  return true;
}

// Sets the survey's form and mark from the first bytes of the file.
void FindByteOrderMark(std::string_view head, Survey& survey) {
  if (head.starts_with(kUtf16LeByteOrderMark)) {
    survey.form = Form::kUtf16Le;
    survey.mark_size = kUtf16LeByteOrderMark.size();
  } else if (head.starts_with(kUtf16BeByteOrderMark)) {
    survey.form = Form::kUtf16Be;
    survey.mark_size = kUtf16BeByteOrderMark.size();
  } else if (head.starts_with(kUtf8ByteOrderMark)) {
    survey.mark_size = kUtf8ByteOrderMark.size();
  }
}

// The first pass over a text in bytes: where it ends, whether it is valid
// UTF-8, whether it holds CR LF. Stops early once neither can change, or,
// when it `may_guess`, once the text up to a line break is valid UTF-8.
bool SurveyBytes(Pieces& pieces, Survey& survey, bool may_guess) {
  bool valid = true;
  bool has_lf = false;
  CrLfFinder cr_lf;
  for (;;) {
    std::string_view piece = pieces.piece();
    const size_t nul = textops::FindByte(piece, '\0');
    const bool text_ends = nul != std::string_view::npos || pieces.at_end();
    piece = piece.substr(0, nul);
    const size_t whole = text_ends ? piece.size() : WholeUtf8Characters(piece);
    survey.has_text = survey.has_text || !piece.empty();
    cr_lf.Look(piece.substr(0, whole));
    valid = valid && textops::IsValidUtf8(piece.substr(0, whole));
    has_lf = has_lf || textops::FindByte(piece.substr(0, whole), '\n') != std::string_view::npos;
    if (text_ends) {
      survey.end = pieces.offset() + piece.size();
      break;
    }
    if (!valid && cr_lf.found()) break;
    if (may_guess && valid && has_lf) {
      survey.guessed = true;
      break;
    }
    if (!pieces.Next(piece.size() - whole)) return false;
  }
  survey.form = valid ? Form::kUtf8 : Form::kGb18030;
  survey.cr_lf = cr_lf.found();
  return true;
}

// The first pass over UTF-16: whether the text up to its first U+0000 is
// empty and whether it holds CR LF.
bool SurveyUtf16(Pieces& pieces, Survey& survey) {
  const bool big_endian = survey.form == Form::kUtf16Be;
  CrLfFinder cr_lf;
  std::string decoded;
  for (;;) {
    decoded.clear();
    const std::string_view piece = pieces.piece();
    const size_t used = textops::AppendUtf16AsUtf8(piece, big_endian, pieces.at_end(), decoded);
    const size_t nul = textops::FindByte(decoded, '\0');
    const std::string_view text = std::string_view(decoded).substr(0, nul);
    survey.has_text = survey.has_text || !text.empty();
    cr_lf.Look(text);
    if (nul != std::string::npos || pieces.at_end() || cr_lf.found()) break;
    if (!pieces.Next(piece.size() - used)) return false;
  }
  survey.cr_lf = cr_lf.found();
  return true;
}

// The first pass; it `may_guess` at a text in bytes. Returns nullopt, with
// `result` set, when it fails.
std::optional<Survey> SurveyFile(textops::SequentialFile& file, size_t piece_size,
                                 const ReadHooks& hooks, bool may_guess, LinesResult& result) {
  Pieces pieces(file, piece_size, kNoLimit, hooks);
  Survey survey;
  bool read = ReadHead(pieces);
  if (read) {
    FindByteOrderMark(pieces.piece(), survey);
    pieces.Skip(survey.mark_size);
    read = survey.form == Form::kUtf16Le || survey.form == Form::kUtf16Be
               ? SurveyUtf16(pieces, survey)
               : SurveyBytes(pieces, survey, may_guess);
  }
  if (read) return survey;
  result = pieces.cancelled() ? LinesResult::kCancelled : LinesResult::kReadFailed;
  return std::nullopt;
}

// A piece of the file decoded into UTF-8 text that holds whole characters.
struct DecodedPiece {
  std::string_view text;     // in the piece itself or in the decoding buffer
  size_t used = 0;           // the bytes of the piece that the text stands for
  bool text_ends = false;    // the text ends with the piece
  bool guess_wrong = false;  // the survey guessed UTF-8, and the piece is not
};

// Decodes the current piece, into `decoded` where it is not UTF-8 already.
DecodedPiece DecodePiece(const Pieces& pieces, const Survey& survey, std::string& decoded) {
  std::string_view piece = pieces.piece();
  DecodedPiece result;
  result.text_ends = pieces.at_end();
  decoded.clear();
  if (survey.form == Form::kUtf16Le || survey.form == Form::kUtf16Be) {
    result.used =
        textops::AppendUtf16AsUtf8(piece, survey.form == Form::kUtf16Be, result.text_ends, decoded);
    if (const size_t nul = textops::FindByte(decoded, '\0'); nul != std::string::npos) {
      decoded.resize(nul);
      result.text_ends = true;
    }
    result.text = decoded;
    return result;
  }
  if (const size_t nul = textops::FindByte(piece, '\0'); nul != std::string_view::npos) {
    piece = piece.substr(0, nul);
    result.text_ends = true;
  }
  if (survey.form == Form::kGb18030) {
    result.used = textops::AppendTextAsUtf8(piece, result.text_ends, decoded);
    result.text = decoded;
    return result;
  }
  result.used = result.text_ends ? piece.size() : WholeUtf8Characters(piece);
  result.text = piece.substr(0, result.used);
  if (textops::IsValidUtf8(result.text)) return result;
  if (survey.guessed) {
    result.guess_wrong = true;
    return result;
  }
  // The file has changed since the first pass found it valid UTF-8.
  textops::AppendTextAsUtf8(result.text, /*at_end=*/true, decoded);
  result.text = decoded;
  return result;
}

LinesResult ReadFailure(const Pieces& pieces) {
  return pieces.cancelled() ? LinesResult::kCancelled : LinesResult::kReadFailed;
}

// Reads the first piece of the second pass, without the byte-order mark.
bool StartSecondPass(Pieces& pieces, const Survey& survey) {
  if (!pieces.Next(0)) return false;
  for (size_t mark = survey.mark_size;;) {
    const size_t skip = std::min(mark, pieces.piece().size());
    pieces.Skip(skip);
    mark -= skip;
    if (mark == 0 || pieces.at_end()) return true;
    if (!pieces.Next(0)) return false;
  }
}

// The parallel second pass. The text is cut into chunks where decoding
// starts afresh: just after a line break (LF is never a byte of another
// character in any form the program reads, and the decoders never take it
// into one), or, in a line longer than a piece, where the reading thread has
// decoded it up to. Worker threads decode, split and escape the chunks; the
// reading thread hands their content elements to the sink in order.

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

// Returns the text of a chunk in UTF-8, in the chunk or in `decoded`; marks
// it as a wrong guess when the survey guessed UTF-8 and it is not. The text
// ends at a U+0000 in it.
std::string_view DecodeChunk(Chunk& chunk, const Survey& survey, std::string& decoded) {
  if (chunk.decoded) return chunk.bytes;
  decoded.clear();
  const Form form = survey.form;
  if (form == Form::kUtf16Le || form == Form::kUtf16Be) {
    // Chunks end after a whole code unit, or at the end of the text.
    textops::AppendUtf16AsUtf8(chunk.bytes, form == Form::kUtf16Be, /*at_end=*/true, decoded);
    return decoded;
  }
  // What follows a U+0000 is not text: the chunk is UTF-8 when the bytes
  // before it are.
  const std::string_view bytes = chunk.bytes;
  if (textops::IsValidUtf8(bytes)) return bytes;
  const std::string_view text = bytes.substr(0, textops::FindByte(bytes, '\0'));
  if (textops::IsValidUtf8(text)) return bytes;
  if (survey.guessed) {
    chunk.guess_wrong = true;
    return {};
  }
  // The file has changed since the first pass found it valid UTF-8.
  textops::AppendTextAsUtf8(text, /*at_end=*/true, decoded);
  chunk.text_ends = chunk.text_ends || text.size() < bytes.size();
  return decoded;
}

// Decodes, splits and escapes a chunk into its content elements, decoding
// into `decoded`. Leaves a chunk that shows a wrong guess without them.
void BuildContent(Chunk& chunk, const Survey& survey, std::string& decoded) {
  chunk.xml.clear();
  const bool gb18030 = survey.form == Form::kGb18030 && !chunk.decoded;
  const std::string_view text = gb18030 ? chunk.bytes : DecodeChunk(chunk, survey, decoded);
  if (chunk.guess_wrong) return;
  bool in_line = chunk.line_open;
  const size_t used =
      gb18030 ? AppendGb18030ContentLines(chunk.xml, text, survey.cr_lf, chunk.text_ends, in_line)
              : AppendContentLines(chunk.xml, text, survey.cr_lf, chunk.text_ends, in_line);
  chunk.text_ends = chunk.text_ends || used < text.size();
  if (survey.guessed && !survey.cr_lf && text.substr(0, used).find("\r\n") != std::string::npos) {
    chunk.guess_wrong = true;
  }
}

// Chunks in flight, built on worker threads and handed to the sink in the
// order they came. A worker starts when a chunk finds no worker free, so a
// text of one chunk is built on the calling thread alone, and a short one
// starts fewer workers than it may.
class ChunkPipeline {
 public:
  enum class Status { kGoOn, kTextEnded, kSinkStopped, kGuessWrong };

  ChunkPipeline(unsigned workers, const Survey& survey, const ContentSink& sink)
      : workers_(workers), most_in_flight_(workers + 2), survey_(survey), sink_(sink) {}
  ChunkPipeline(const ChunkPipeline&) = delete;
  ChunkPipeline& operator=(const ChunkPipeline&) = delete;

  // Chunks still in flight are dropped.
  ~ChunkPipeline() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    ready_.notify_all();
    threads_.clear();  // joins them
  }

  // A chunk to fill and then Submit, empty but with buffers of an earlier one.
  Chunk& NewChunk() {
    if (!filling_ && !delivered_.empty()) {
      filling_ = std::move(delivered_.back());
      delivered_.pop_back();
    }
    if (!filling_) filling_ = std::make_unique<Chunk>();
    Chunk& chunk = *filling_;
    chunk.bytes.clear();
    chunk.decoded = chunk.line_open = chunk.text_ends = chunk.guess_wrong = chunk.done = false;
    return chunk;
  }

  // Puts the chunk from NewChunk in flight, and hands on the chunks that are
  // done, waiting for the oldest while too many are in flight.
  Status Submit() {
    if (in_flight_.empty() && filling_->text_ends) {
      BuildContent(*filling_, survey_, decoded_);
      return Deliver(*filling_);
    }
    bool all_busy = false;
    {
      const std::lock_guard lock(mutex_);
      queue_.push_back(filling_.get());
      all_busy = idle_ < queue_.size();
    }
    ready_.notify_one();
    // A worker more, up to their number, when none is free for the chunk.
    if (all_busy && threads_.size() < workers_) threads_.emplace_back([this] { Work(); });
    in_flight_.push_back(std::move(filling_));
    while (!in_flight_.empty() && (in_flight_.size() >= most_in_flight_ || OldestIsDone())) {
      if (const Status status = DeliverOldest(); status != Status::kGoOn) return status;
    }
    return Status::kGoOn;
  }

  // Hands on the chunks in flight, up to the one that ends the text.
  Status Finish() {
    while (!in_flight_.empty()) {
      if (const Status status = DeliverOldest(); status != Status::kGoOn) return status;
    }
    return Status::kGoOn;
  }

 private:
  void Work() {
    std::string decoded;
    std::unique_lock lock(mutex_);
    for (;;) {
      ++idle_;
      ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      --idle_;
      if (stopping_) return;
      Chunk* chunk = queue_.front();
      queue_.pop_front();
      lock.unlock();
      BuildContent(*chunk, survey_, decoded);
      lock.lock();
      chunk->done = true;
      done_.notify_all();
    }
  }

  bool OldestIsDone() {
    const std::lock_guard lock(mutex_);
    return in_flight_.front()->done;
  }

  Status DeliverOldest() {
    {
      std::unique_lock lock(mutex_);
      done_.wait(lock, [this] { return in_flight_.front()->done; });
    }
    delivered_.push_back(std::move(in_flight_.front()));
    in_flight_.pop_front();
    return Deliver(*delivered_.back());
  }

  Status Deliver(const Chunk& chunk) {
    if (chunk.guess_wrong) return Status::kGuessWrong;
    if (!chunk.xml.empty() && !sink_(chunk.xml)) return Status::kSinkStopped;
    return chunk.text_ends ? Status::kTextEnded : Status::kGoOn;
  }

  const unsigned workers_;
  const size_t most_in_flight_;
  const Survey& survey_;
  const ContentSink& sink_;
  std::unique_ptr<Chunk> filling_;
  std::vector<std::unique_ptr<Chunk>> delivered_;  // their buffers serve again
  std::string decoded_;                            // for a chunk built on the calling thread
  std::deque<std::unique_ptr<Chunk>> in_flight_;   // oldest first

  std::mutex mutex_;
  std::condition_variable ready_;  // a chunk was queued, or stopping_
  std::condition_variable done_;   // a chunk is done
  std::deque<Chunk*> queue_;       // guarded by mutex_
  size_t idle_ = 0;                // workers waiting for a chunk; guarded by mutex_
  bool stopping_ = false;          // guarded by mutex_
  std::vector<std::jthread> threads_;
};

// Returns the length of the beginning of `piece` that ends with its last line
// break, or npos when it holds none. In UTF-16 a break is a LF code unit
// (the piece starts at a code unit).
size_t AfterLastLineBreak(std::string_view piece, Form form) {
  if (form != Form::kUtf16Le && form != Form::kUtf16Be) {
    const size_t lf = piece.rfind('\n');
    return lf == std::string_view::npos ? lf : lf + 1;
  }
  const std::string_view lf =
      form == Form::kUtf16Le ? std::string_view("\n\0", 2) : std::string_view("\0\n", 2);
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
bool CrBeforeLastBreak(std::string_view bytes, Form form) {
  if (form == Form::kUtf16Le) return bytes.ends_with(std::string_view("\r\0\n\0", 4));
  if (form == Form::kUtf16Be) return bytes.ends_with(std::string_view("\0\r\0\n", 4));
  return bytes.ends_with("\r\n");
}

// The second pass on worker threads. Returns nullopt when the survey
// guessed, and guessed wrong; the sink may have had content by then.
std::optional<LinesResult> BuildContentInParallel(textops::SequentialFile& file,
                                                  const Survey& survey, size_t piece_size,
                                                  unsigned workers, const ReadHooks& hooks,
                                                  const ContentSink& sink) {
  if (!file.Rewind()) return LinesResult::kReadFailed;
  // Chunks of a quarter piece keep the memory of those in flight small. A
  // pass after a guess is the only one, and counts for both.
  Pieces pieces(file, std::max<size_t>(1, piece_size / 4), survey.end, hooks,
                survey.guessed ? 2 : 1);
  if (!StartSecondPass(pieces, survey)) return ReadFailure(pieces);
  const bool utf16 = survey.form == Form::kUtf16Le || survey.form == Form::kUtf16Be;
  // Only a text guessed to break at LF needs to look for a CR LF between
  // two chunks; such a text is UTF-8, its chunks' bytes are its text.
  const bool find_cr_lf_between_chunks = survey.guessed && !survey.cr_lf;
  bool after_cr = false;
  ChunkPipeline pipeline(workers, survey, sink);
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
          return LinesResult::kRead;
        case ChunkPipeline::Status::kSinkStopped:
          return LinesResult::kStopped;
        case ChunkPipeline::Status::kGuessWrong:
          return std::nullopt;
      }
    }
    if (!pieces.Next(piece.size() - used)) return ReadFailure(pieces);
  }
}

// Reads with `read()`, and counts the bytes a pass that ended early did not
// read, so that the job's count reaches its total.
template <typename Read>
LinesResult CountingTheRest(textops::SequentialFile& file, const ReadHooks& hooks,
                            const Read& read) {
  if (hooks.bytes_read == nullptr) return read();
  const uint64_t before = hooks.bytes_read->load(std::memory_order_relaxed);
  const LinesResult result = read();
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

LinesResult ReadTextFileContent(textops::SequentialFile& file, const ContentSink& sink,
                                size_t piece_size, unsigned workers, const ReadHooks& hooks,
                                const std::function<void()>& restart) {
  const auto second_pass = [&](const Survey& survey) {
    return BuildContentInParallel(file, survey, piece_size, workers, hooks, sink);
  };
  return CountingTheRest(file, hooks, [&] {
    const uint64_t before = Counted(hooks);
    LinesResult result = LinesResult::kRead;
    std::optional<Survey> survey =
        SurveyFile(file, piece_size, hooks, /*may_guess=*/static_cast<bool>(restart), result);
    if (survey && survey->guessed) {
      Uncount(hooks, before);  // the pass after a guess counts every byte twice
      if (const std::optional<LinesResult> read = second_pass(*survey)) return *read;
      restart();
      Uncount(hooks, before);
      if (!file.Rewind()) return LinesResult::kReadFailed;
      survey = SurveyFile(file, piece_size, hooks, /*may_guess=*/false, result);
    }
    if (!survey || !survey->has_text) return result;
    // Without a guess, the second pass reads the text as the first found it.
    return second_pass(*survey).value();
  });
}

}  // namespace conversion
