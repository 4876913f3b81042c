#include "conversion/text_form.h"

#include <algorithm>
#include <string>

#include "textops/big5_evidence.h"
#include "textops/codepage.h"
#include "textops/text.h"

namespace conversion {
namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeByteOrderMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeByteOrderMark = "\xFE\xFF";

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

// Reads the first piece, at least the 3 bytes of a byte-order mark when the
// file has them.
bool ReadHead(FilePieces& pieces) {
  if (!pieces.Next(0)) return false;
  while (pieces.piece().size() < kUtf8ByteOrderMark.size() && !pieces.at_end()) {
    if (!pieces.Next(pieces.piece().size())) return false;
  }
  return true;
}

// Sets the survey's form and mark from the first bytes of the file.
void FindByteOrderMark(std::string_view head, TextSurvey& survey) {
  if (head.starts_with(kUtf16LeByteOrderMark)) {
    survey.form = TextForm::kUtf16Le;
    survey.mark_size = kUtf16LeByteOrderMark.size();
  } else if (head.starts_with(kUtf16BeByteOrderMark)) {
    survey.form = TextForm::kUtf16Be;
    survey.mark_size = kUtf16BeByteOrderMark.size();
  } else if (head.starts_with(kUtf8ByteOrderMark)) {
    survey.mark_size = kUtf8ByteOrderMark.size();
  }
}

// The form of a text in bytes that the caller gave as `encoding`.
TextForm GivenForm(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kGb18030:
      return TextForm::kGb18030;
    case TextEncoding::kBig5:
      return TextForm::kBig5;
    default:
      return TextForm::kUtf8;
  }
}

// The first pass over a text in bytes: where it ends, whether it holds CR
// LF, and with kAuto whether it is valid UTF-8 and whether it reads as Big5.
// Stops early once none of these can change, or, when it `may_guess`, once
// the text up to a line break is valid UTF-8.
bool SurveyBytes(FilePieces& pieces, TextSurvey& survey, TextEncoding encoding, bool may_guess) {
  const bool finding = encoding == TextEncoding::kAuto;
  bool valid = finding;
  bool has_lf = false;
  CrLfFinder cr_lf;
  textops::TwoByteCounter two_byte;
  for (;;) {
    std::string_view piece = pieces.piece();
    const size_t nul = textops::FindByte(piece, '\0');
    const bool text_ends = nul != std::string_view::npos || pieces.at_end();
    piece = piece.substr(0, nul);
    const size_t whole = text_ends ? piece.size() : WholeUtf8Characters(piece);
    const std::string_view text = piece.substr(0, whole);
    survey.has_text = survey.has_text || !piece.empty();
    cr_lf.Look(text);
    valid = valid && textops::IsValidUtf8(text);
    if (finding) two_byte.Count(text);
    has_lf = has_lf || textops::FindByte(text, '\n') != std::string_view::npos;
    if (text_ends) {
      survey.end = pieces.offset() + piece.size();
      break;
    }
    if (!valid && !(finding && two_byte.may_be_big5()) && cr_lf.found()) break;
    if (may_guess && valid && has_lf) {
      survey.guessed = true;
      break;
    }
    if (!pieces.Next(piece.size() - whole)) return false;
  }
  if (!finding) {
    survey.given = true;
    survey.form = survey.mark_size != 0 ? TextForm::kUtf8 : GivenForm(encoding);
  } else {
    survey.form = valid                                     ? TextForm::kUtf8
                  : textops::ReadsAsBig5(two_byte.counts()) ? TextForm::kBig5
                                                            : TextForm::kGb18030;
  }
  survey.cr_lf = cr_lf.found();
  return true;
}

// The first pass over UTF-16: whether the text up to its first U+0000 is
// empty and whether it holds CR LF.
bool SurveyUtf16(FilePieces& pieces, TextSurvey& survey) {
  const bool big_endian = survey.form == TextForm::kUtf16Be;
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

}  // namespace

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

std::optional<TextSurvey> SurveyTextFile(textops::SequentialFile& file, size_t piece_size,
                                         const ReadHooks& hooks, bool may_guess, ReadResult& result,
                                         TextEncoding encoding) {
  FilePieces pieces(file, piece_size, FilePieces::kNoLimit, hooks);
  TextSurvey survey;
  bool read = ReadHead(pieces);
  if (read) {
    FindByteOrderMark(pieces.piece(), survey);
    pieces.Skip(survey.mark_size);
    read =
        survey.form == TextForm::kUtf16Le || survey.form == TextForm::kUtf16Be
            ? SurveyUtf16(pieces, survey)
            : SurveyBytes(pieces, survey, encoding, may_guess && encoding == TextEncoding::kAuto);
  }
  if (read) return survey;
  result = pieces.Failure();
  return std::nullopt;
}

}  // namespace conversion
