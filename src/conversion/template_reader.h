// The template reader: reads a template file back as a stream, in pieces of a
// fixed size, so that memory does not grow with the file, and tells what it
// finds as it goes.
//
// The file is Base64 (base64.h: whitespace anywhere is skipped) of an XML
// document of this grammar: one root `template` with a `title` attribute,
// holding `entry` elements with a `title` attribute, each holding `content`
// elements whose text is one line. A missing `title` is an empty title;
// other attributes are ignored. Every well-formed XML 1.0 document of the
// grammar reads, in any lexical form: a declaration (version 1.0, encoding
// UTF-8 or none), comments, processing instructions and whitespace where XML
// allows them, either quotes, the five predefined entities, character
// references, CDATA sections. Refused: other elements, text that is not
// whitespace between elements, a DOCTYPE (no entity of the document's own is
// ever expanded), malformed markup, bytes that are not UTF-8.
//
// A document that is refused may still be laid out byte for byte as the
// earlier programs wrote their templates, whose lines went in as they stood:
// the declaration, CR LF, <template title="T">, CR LF, <entry title="T">,
// CR LF, one <content>LINE</content> CR LF per line, </entry>, CR LF,
// </template>. Such a document is read by that layout: each line is the bytes
// between <content> and the </content> that ends its row; when any line is
// not UTF-8, all of them are read as GB18030 (code page 936 text).
#ifndef CONVERSION_TEMPLATE_READER_H_
#define CONVERSION_TEMPLATE_READER_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "conversion/file_pieces.h"
#include "textops/files.h"

namespace conversion {

// What a template holds, told in order. Texts are UTF-8. Each call returns
// false to stop the reading (the reading then ends as kStopped).
class TemplateVisitor {
 public:
  virtual ~TemplateVisitor() = default;

  // The template's title; the first call of a reading.
  virtual bool StartTemplate(std::string_view title) = 0;
  // An entry and its title; its lines follow, then EndEntry().
  virtual bool StartEntry(std::string_view title) = 0;
  // A piece of the line under way (never empty): a line comes in any number
  // of pieces, then EndLine(); an empty line is EndLine() alone.
  virtual bool AppendToLine(std::string_view piece) = 0;
  virtual bool EndLine() = 0;
  virtual bool EndEntry() = 0;
  // Everything told so far is void: the file is read again from its start,
  // by the earlier programs' layout.
  virtual bool Restart() = 0;
};

enum class TemplateReadResult {
  kRead,        // the whole template went to the visitor
  kRefused,     // not a template file; `reason` says why
  kReadFailed,  // the file could not be read to its end
  kStopped,     // the visitor returned false
  kCancelled    // a stop was requested
};

// The size of the pieces in which ReadTemplateFile reads a file.
inline constexpr size_t kTemplateFilePieceSize = 1 << 20;

// Reads the template file `file` from its first byte and tells `visitor`
// what it holds. A refusal sets `reason` to a short text (UTF-8) that says
// what and, for the XML, where: "Base64 编码有误", "第 12 行：不认识的元素 b".
// `hooks.bytes_read` grows by the bytes read, up to the file's size;
// `hooks.stop` is checked before every piece. REQUIRES: `piece_size` > 0.
TemplateReadResult ReadTemplateFile(textops::SequentialFile& file, TemplateVisitor& visitor,
                                    std::string& reason, size_t piece_size = kTemplateFilePieceSize,
                                    const ReadHooks& hooks = {});

}  // namespace conversion

#endif  // CONVERSION_TEMPLATE_READER_H_
