// The template document: one XML document, declared UTF-8, that holds one
// `template` element with one `entry` element with one `content` element per
// line. Every document these builders make is well-formed XML.
//
//   <?xml version="1.0" encoding="UTF-8"?>CR LF
//   <template title="TITLE">CR LF
//   <entry title="TITLE">CR LF
//   <content>LINE</content>CR LF        (once per line)
//   </entry>CR LF
//   </template>
//
// Lines and titles are UTF-8. In them "&", "<", ">" and CR are written as
// character references, in titles also '"', TAB and LF, so that a parser
// reads back the very characters; characters that XML 1.0 does not
// allow (controls other than TAB, LF and CR, U+FFFE and U+FFFF) are written as
// U+FFFD. Everything else is copied as it stands.
#ifndef CONVERSION_TEMPLATE_DOCUMENT_H_
#define CONVERSION_TEMPLATE_DOCUMENT_H_

#include <string>
#include <string_view>

namespace conversion {

// Appends the element <content>LINE</content> and CR LF to `content`.
void AppendContentLine(std::string& content, std::string_view line);

// Returns the entry element: <entry title="TITLE">, CR LF, `content` (the
// elements that AppendContentLine collected), </entry>, CR LF.
std::string BuildEntry(std::string_view title, std::string_view content);

// Returns the whole document around `entry`: the XML declaration, CR LF,
// <template title="TITLE">, CR LF, `entry`, </template>.
std::string BuildTemplateDocument(std::string_view entry, std::string_view title);

}  // namespace conversion

#endif  // CONVERSION_TEMPLATE_DOCUMENT_H_
