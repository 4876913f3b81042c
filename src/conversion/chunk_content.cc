#include "conversion/chunk_content.h"

#include "conversion/template_document.h"
#include "textops/codepage.h"
#include "textops/text.h"

namespace conversion {
namespace {

// Appends the UTF-8 of `bytes`, a piece of a text in bytes that is not
// UTF-8 as it stands, to `decoded`, as AppendTextAsUtf8 does; returns the
// number of bytes it took.
size_t AppendDecoded(std::string_view bytes, const TextSurvey& survey, bool at_end,
                     std::string& decoded) {
  if (survey.form == TextForm::kBig5) return textops::AppendBig5AsUtf8(bytes, at_end, decoded);
  // UTF-8 that the caller said is UTF-8, or that the first pass found valid
  // in a file that has changed since.
  if (survey.form == TextForm::kUtf8 && survey.given) {
    return textops::AppendUtf8Repaired(bytes, at_end, decoded);
  }
  return textops::AppendTextAsUtf8(bytes, at_end, decoded);
}

// Returns the text of a chunk in UTF-8, in the chunk or in `decoded`; marks
// it as a wrong guess when the survey guessed UTF-8 and it is not. The text
// ends at a U+0000 in it.
std::string_view DecodeChunk(Chunk& chunk, const TextSurvey& survey, std::string& decoded) {
  if (chunk.decoded) return chunk.bytes;
  decoded.clear();
  const TextForm form = survey.form;
  if (form == TextForm::kUtf16Le || form == TextForm::kUtf16Be) {
    // Chunks end after a whole code unit, or at the end of the text.
    textops::AppendUtf16AsUtf8(chunk.bytes, form == TextForm::kUtf16Be, /*at_end=*/true, decoded);
    return decoded;
  }
  const std::string_view bytes = chunk.bytes;
  if (form == TextForm::kBig5) {
    AppendDecoded(bytes, survey, /*at_end=*/true, decoded);
    return decoded;
  }
  // What follows a U+0000 is not text: the chunk is UTF-8 when the bytes
  // before it are.
  if (textops::IsValidUtf8(bytes)) return bytes;
  const std::string_view text = bytes.substr(0, textops::FindByte(bytes, '\0'));
  if (textops::IsValidUtf8(text)) return bytes;
  if (survey.guessed) {
    chunk.guess_wrong = true;
    return {};
  }
  AppendDecoded(text, survey, /*at_end=*/true, decoded);
  chunk.text_ends = chunk.text_ends || text.size() < bytes.size();
  return decoded;
}

}  // namespace

void BuildChunkContent(Chunk& chunk, const TextSurvey& survey, std::string& decoded) {
  chunk.xml.clear();
  const bool gb18030 = survey.form == TextForm::kGb18030 && !chunk.decoded;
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

DecodedPiece DecodePiece(const FilePieces& pieces, const TextSurvey& survey, std::string& decoded) {
  std::string_view piece = pieces.piece();
  DecodedPiece result;
  result.text_ends = pieces.at_end();
  decoded.clear();
  if (survey.form == TextForm::kUtf16Le || survey.form == TextForm::kUtf16Be) {
    result.used = textops::AppendUtf16AsUtf8(piece, survey.form == TextForm::kUtf16Be,
                                             result.text_ends, decoded);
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
  if (survey.form == TextForm::kGb18030 || survey.form == TextForm::kBig5) {
    result.used = AppendDecoded(piece, survey, result.text_ends, decoded);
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
  AppendDecoded(result.text, survey, /*at_end=*/true, decoded);
  result.text = decoded;
  return result;
}

}  // namespace conversion
