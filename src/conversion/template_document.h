// The template document: one XML document, declared UTF-8, that holds one
// `template` element with `entry` elements, each with one `content` element
// per line. Every document these pieces make is well-formed XML.
//
//   <?xml version="1.0" encoding="UTF-8"?>CR LF    template head
//   <template title="TITLE">CR LF
//   <entry title="TITLE">CR LF                     entry head
//   <content>LINE</content>CR LF                   once per line
//   </entry>CR LF                                  entry tail
//   </template>                                    template tail
//
// A document is built by appending its pieces in this order; a text file
// gives one entry titled like the template.
//
// Lines and titles are UTF-8. In them "&", "<", ">" and CR are written as
// character references, in titles also '"', TAB and LF, so that a parser
// reads back the very characters; characters that XML 1.0 does not
// allow (controls other than TAB, LF and CR, U+FFFE and U+FFFF) are written as
// U+FFFD. Everything else is copied as it stands.
#ifndef CONVERSION_TEMPLATE_DOCUMENT_H_
#define CONVERSION_TEMPLATE_DOCUMENT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace conversion {

// Appends the XML declaration, CR LF, <template title="TITLE"> and CR LF.
void AppendTemplateHead(std::string& out, std::string_view title);

// Appends <entry title="TITLE"> and CR LF.
void AppendEntryHead(std::string& out, std::string_view title);

// Appends the element <content>LINE</content> and CR LF.
void AppendContentLine(std::string& out, std::string_view line);

// Appends the content elements of the lines of `text`, UTF-8 that holds
// whole characters: AppendContentLine of each line, where lines break at
// CR LF when `cr_lf`, else at LF (the break is not part of the line). `text`
// may be a piece of a longer text, cut anywhere but between CR and LF:
// `in_line` tells whether an element is open, before and after; the text may
// start inside a line, and a line that it does not end stays open unless
// `text_ends`. A zero byte ends the text too: returns the number of bytes
// before it, else the size of `text`.
size_t AppendContentLines(std::string& out, std::string_view text, bool cr_lf, bool text_ends,
                          bool& in_line);

// The same for `text` in the program's code page (GB18030), decoded as
// textops::AppendTextAsUtf8 decodes it as it goes. Where the text does not
// end, it ends at a line break; a character cut short there decodes as it
// would with more bytes behind the break.
size_t AppendGb18030ContentLines(std::string& out, std::string_view text, bool cr_lf,
                                 bool text_ends, bool& in_line);

// Appends </entry> and CR LF.
void AppendEntryTail(std::string& out);

// Appends </template>, the end of the document.
void AppendTemplateTail(std::string& out);

}  // namespace conversion

#endif  // CONVERSION_TEMPLATE_DOCUMENT_H_
