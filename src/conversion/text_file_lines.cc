#include "conversion/text_file_lines.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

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
  Pieces(textops::SequentialFile& file, size_t piece_size, uint64_t limit, const ReadHooks& hooks)
      : file_(file),
        piece_size_(piece_size),
        buffer_(piece_size + kMostCarried, '\0'),
        limit_(limit),
        hooks_(hooks) {}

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
    const size_t want =
        static_cast<size_t>(std::min<uint64_t>(buffer_.size() - keep, limit_ - read_));
    const std::optional<size_t> got = want == 0 ? 0 : file_.Read(buffer_.data() + keep, want);
    if (!got) return false;
    read_ += *got;
    if (hooks_.bytes_read != nullptr) hooks_.bytes_read->fetch_add(*got, std::memory_order_relaxed);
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
// UTF-8, whether it holds CR LF. Stops early once neither can change.
bool SurveyBytes(Pieces& pieces, Survey& survey) {
  bool valid = true;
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
    if (text_ends) {
      survey.end = pieces.offset() + piece.size();
      break;
    }
    if (!valid && cr_lf.found()) break;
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

// The first pass. Returns nullopt, with `result` set, when it fails.
std::optional<Survey> SurveyFile(textops::SequentialFile& file, size_t piece_size,
                                 const ReadHooks& hooks, LinesResult& result) {
  Pieces pieces(file, piece_size, kNoLimit, hooks);
  Survey survey;
  bool read = ReadHead(pieces);
  if (read) {
    FindByteOrderMark(pieces.piece(), survey);
    pieces.Skip(survey.mark_size);
    read = survey.form == Form::kUtf16Le || survey.form == Form::kUtf16Be
               ? SurveyUtf16(pieces, survey)
               : SurveyBytes(pieces, survey);
  }
  if (read) return survey;
  result = pieces.cancelled() ? LinesResult::kCancelled : LinesResult::kReadFailed;
  return std::nullopt;
}

// Cuts a UTF-8 text that comes in pieces into lines for a sink.
class LineSplitter {
 public:
  LineSplitter(const LineSink& sink, bool cr_lf) : sink_(sink), cr_lf_(cr_lf) {}

  // Takes the next piece of the text; it holds whole characters.
  bool Take(std::string_view text) {
    if (text.empty()) return true;
    size_t start = 0;
    if (pending_cr_) {
      pending_cr_ = false;
      if (text.front() == '\n') {
        start = 1;
        if (!Give({}, /*line_ends=*/true)) return false;
      } else if (!Give("\r", /*line_ends=*/false)) {
        return false;
      }
    }
    for (size_t from = start; from < text.size();) {
      const size_t lf = textops::FindByte(text, '\n', from);
      if (lf == std::string_view::npos) break;
      from = lf + 1;
      size_t line_end = lf;
      if (cr_lf_) {
        if (lf == start || text[lf - 1] != '\r') continue;  // an LF inside a line
        line_end = lf - 1;
      }
      if (!Give(text.substr(start, line_end - start), /*line_ends=*/true)) return false;
      start = from;
    }
    std::string_view rest = text.substr(start);
    if (cr_lf_ && !rest.empty() && rest.back() == '\r') {  // maybe the start of a CR LF
      pending_cr_ = true;
      rest.remove_suffix(1);
    }
    return rest.empty() || Give(rest, /*line_ends=*/false);
  }

  // Ends the text: a line that has begun ends here.
  bool Finish() {
    if (pending_cr_) {
      pending_cr_ = false;
      if (!Give("\r", /*line_ends=*/false)) return false;
    }
    return !line_open_ || Give({}, /*line_ends=*/true);
  }

 private:
  bool Give(std::string_view part, bool line_ends) {
    line_open_ = !line_ends;
    return sink_(part, line_ends);
  }

  const LineSink& sink_;
  const bool cr_lf_;
  bool pending_cr_ = false;
  bool line_open_ = false;
};

// Decodes the current piece into UTF-8 text that holds whole characters, in
// `decoded` or in the piece itself. Sets `used` to the bytes of the piece
// that the text stands for, and `text_ends` when the text ends with it.
std::string_view DecodePiece(const Pieces& pieces, Form form, std::string& decoded, size_t& used,
                             bool& text_ends) {
  std::string_view piece = pieces.piece();
  text_ends = pieces.at_end();
  decoded.clear();
  if (form == Form::kUtf16Le || form == Form::kUtf16Be) {
    used = textops::AppendUtf16AsUtf8(piece, form == Form::kUtf16Be, text_ends, decoded);
    if (const size_t nul = textops::FindByte(decoded, '\0'); nul != std::string::npos) {
      decoded.resize(nul);
      text_ends = true;
    }
    return decoded;
  }
  if (const size_t nul = textops::FindByte(piece, '\0'); nul != std::string_view::npos) {
    piece = piece.substr(0, nul);
    text_ends = true;
  }
  if (form == Form::kGb18030) {
    used = textops::AppendTextAsUtf8(piece, text_ends, decoded);
    return decoded;
  }
  used = text_ends ? piece.size() : WholeUtf8Characters(piece);
  const std::string_view text = piece.substr(0, used);
  if (textops::IsValidUtf8(text)) return text;
  // The file has changed since the first pass found it valid UTF-8.
  textops::AppendTextAsUtf8(text, /*at_end=*/true, decoded);
  return decoded;
}

// The second pass: decodes the text piece by piece into lines.
LinesResult DecodeLines(textops::SequentialFile& file, const Survey& survey, size_t piece_size,
                        const ReadHooks& hooks, const LineSink& sink) {
  if (!file.Rewind()) return LinesResult::kReadFailed;
  Pieces pieces(file, piece_size, survey.end, hooks);
  const auto failure = [&pieces] {
    return pieces.cancelled() ? LinesResult::kCancelled : LinesResult::kReadFailed;
  };
  if (!pieces.Next(0)) return failure();
  for (size_t mark = survey.mark_size;;) {
    const size_t skip = std::min(mark, pieces.piece().size());
    pieces.Skip(skip);
    mark -= skip;
    if (mark == 0 || pieces.at_end()) break;
    if (!pieces.Next(0)) return failure();
  }
  LineSplitter lines(sink, survey.cr_lf);
  std::string decoded;
  for (;;) {
    size_t used = 0;
    bool text_ends = false;
    const std::string_view text = DecodePiece(pieces, survey.form, decoded, used, text_ends);
    if (!lines.Take(text)) return LinesResult::kStopped;
    if (text_ends) break;
    if (!pieces.Next(pieces.piece().size() - used)) return failure();
  }
  return lines.Finish() ? LinesResult::kRead : LinesResult::kStopped;
}

LinesResult ReadBothPasses(textops::SequentialFile& file, const LineSink& sink, size_t piece_size,
                           const ReadHooks& hooks) {
  LinesResult result = LinesResult::kRead;
  const std::optional<Survey> survey = SurveyFile(file, piece_size, hooks, result);
  if (!survey || !survey->has_text) return result;
  return DecodeLines(file, *survey, piece_size, hooks, sink);
}

}  // namespace

LinesResult ReadTextFileLines(textops::SequentialFile& file, const LineSink& sink,
                              size_t piece_size, const ReadHooks& hooks) {
  if (hooks.bytes_read == nullptr) return ReadBothPasses(file, sink, piece_size, hooks);
  // A pass that ends early leaves the rest of its bytes uncounted: count
  // them at the end, so that the job's count reaches its total.
  const uint64_t before = hooks.bytes_read->load(std::memory_order_relaxed);
  const LinesResult result = ReadBothPasses(file, sink, piece_size, hooks);
  const uint64_t counted = hooks.bytes_read->load(std::memory_order_relaxed) - before;
  const uint64_t whole = 2 * file.Size();
  if (counted < whole) hooks.bytes_read->fetch_add(whole - counted, std::memory_order_relaxed);
  return result;
}

}  // namespace conversion
