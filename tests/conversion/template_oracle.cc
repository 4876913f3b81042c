/*
 * Reads a template file back on its own terms: DecodeBase64 turns the file text into bytes, then
 * ParseTemplateDocument runs expat with handlers that share one ParseState, which tracks element
 * depth, collects the titles and the text of each content element, and stops the parser at the
 * first thing out of shape. Only the first error reason is kept, and the checks for the UTF-8
 * declaration and for at least one entry run after parsing. DecodeUtf8 and EncodeUtf8 convert
 * between bytes and code points, and ExpectedLines uses them to work out the lines a decoded text
 * must give.
 */
#include "template_oracle.h"

#include <expat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>

namespace testing_support {
namespace {

// Maps a Base64 alphabet character to its 6-bit value, e.g. 'a' to 26 and '9' to 61; -1 marks
// anything else, including a '=' that is not trailing padding.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// The state of one expat parse; the handlers stop the parser at the first
// thing that a template document must not hold.
struct ParseState {
  // Kept here so the handlers, which only get the state pointer, can stop the parser through Fail.
  XML_Parser parser = nullptr;
  TemplateContent content;
  std::string error;
  // Set only by the declaration handler, so a document without an XML declaration stays false and
  // is refused.
  bool declared_utf8 = false;
  // The number of open elements: 0 before template, 3 inside content; it also indexes the name
  // expected next.
  int depth = 0;
  std::string text;  // The character data of the open content element.
};

// A later Fail, or the generic not-well-formed message built after XML_Parse fails, never replaces
// the first reason.
void Fail(ParseState& state, std::string error) {
  if (state.error.empty()) state.error = std::move(error);
  XML_StopParser(state.parser, XML_FALSE);
}

void OnXmlDeclaration(void* data, const XML_Char* /*version*/, const XML_Char* encoding,
                      int /*standalone*/) {
  // The comparison is case-sensitive, so a declaration of "utf-8" counts as not declared.
  static_cast<ParseState*>(data)->declared_utf8 =
      encoding != nullptr && std::strcmp(encoding, "UTF-8") == 0;
}

// Reads the one "title" attribute of template and entry; content has none.
bool ReadAttributes(const XML_Char** attributes, bool wants_title, std::string& title) {
  // Content must carry no attribute at all.
  if (!wants_title) return attributes[0] == nullptr;
  // Expat passes name/value pairs ending in a null name, so title must be the first and only pair.
  if (attributes[0] == nullptr || std::strcmp(attributes[0], "title") != 0) return false;
  title = attributes[1];
  return attributes[2] == nullptr;
}

void OnStartElement(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto& state = *static_cast<ParseState*>(data);
  static constexpr const char* kNames[] = {"template", "entry", "content"};
  // The depth check comes first so kNames is never read past its three names; a fourth level or a
  // wrong name at any level fails.
  if (state.depth > 2 || std::strcmp(name, kNames[state.depth]) != 0) {
    return Fail(state, std::string("unexpected element <") + name + ">");
  }
  std::vector<TemplateEntry>& entries = state.content.entries;
  // The entry is added before its attributes are read so that its title can be written straight
  // into it.
  if (state.depth == 1) entries.emplace_back();
  // Absorbs the title slot for content, whose ReadAttributes never writes it, so one call serves
  // all three levels.
  std::string scratch;
  std::string& title = state.depth == 0   ? state.content.template_title
                       : state.depth == 1 ? entries.back().title
                                          : scratch;
  if (!ReadAttributes(attributes, state.depth < 2, title)) {
    return Fail(state, std::string("wrong attributes on <") + name + ">");
  }
  ++state.depth;
}

void OnEndElement(void* data, const XML_Char* /*name*/) {
  auto& state = *static_cast<ParseState*>(data);
  std::vector<TemplateEntry>& entries = state.content.entries;
  // Closing a content element moves its text into the current entry, so an empty element still
  // gives an empty line.
  if (state.depth == 3) entries.back().lines.push_back(std::move(state.text));
  // At depth 2 an entry is being closed; one with no content lines fails.
  if (state.depth == 2 && entries.back().lines.empty()) Fail(state, "an entry without content");
  state.text.clear();
  --state.depth;
}

void OnCharacterData(void* data, const XML_Char* text, int length) {
  auto& state = *static_cast<ParseState*>(data);
  std::string_view piece(text, static_cast<std::size_t>(length));
  // Expat may hand one element's text over in several pieces, so they are appended until the
  // element closes.
  if (state.depth == 3) {
    state.text.append(piece);
  } else if (piece.find_first_not_of(" \t\r\n") != std::string_view::npos) {
    Fail(state, "text outside a content element");
  }
}

std::optional<TemplateContent> ParseTemplateDocument(std::string_view document,
                                                     std::string& error) {
  ParseState state;
  // With no encoding given, expat takes the encoding from the document itself.
  state.parser = XML_ParserCreate(nullptr);
  XML_SetUserData(state.parser, &state);
  XML_SetXmlDeclHandler(state.parser, OnXmlDeclaration);
  XML_SetElementHandler(state.parser, OnStartElement, OnEndElement);
  XML_SetCharacterDataHandler(state.parser, OnCharacterData);
  const bool parsed = XML_Parse(state.parser, document.data(), static_cast<int>(document.size()),
                                XML_TRUE) == XML_STATUS_OK;
  // Stopping the parser from a handler also makes XML_Parse fail, so expat's own message is used
  // only when no handler gave one.
  if (!parsed && state.error.empty()) {
    state.error = std::string("not well-formed: ") +
                  XML_ErrorString(XML_GetErrorCode(state.parser)) + " at line " +
                  std::to_string(XML_GetCurrentLineNumber(state.parser));
  }
  XML_ParserFree(state.parser);
  // The checks run in order, so the first that applies is the one reported.
  if (state.error.empty() && !state.declared_utf8) state.error = "not declared as UTF-8";
  if (state.error.empty() && state.content.entries.empty()) state.error = "no entry element";
  if (!state.error.empty()) {
    error = state.error;
    return std::nullopt;
  }
  return std::move(state.content);
}

// The Char production of XML 1.0: it leaves out other C0 controls, the surrogates, U+FFFE and
// U+FFFF.
bool IsXmlChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace

std::optional<std::string> DecodeBase64(std::string_view text) {
  // Empty text passes this and decodes to no bytes.
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  // A non-empty text has at least 4 characters here, so text[size - 2] is in range; "QQ==" gives
  // padding 2.
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3);
  std::uint32_t group = 0;
  // Padding characters are skipped; a '=' anywhere else fails through Base64Value.
  for (std::size_t i = 0; i < text.size() - padding; ++i) {
    const int value = Base64Value(text[i]);
    if (value < 0) return std::nullopt;
    group = group << 6 | static_cast<std::uint32_t>(value);
    // Each full group of four gives three bytes: "TWFu" is 19, 22, 5, 46, so group is 0x4D616E and
    // the bytes are "Man".
    if (i % 4 == 3) {
      bytes.push_back(static_cast<char>(group >> 16));
      bytes.push_back(static_cast<char>(group >> 8));
      bytes.push_back(static_cast<char>(group));
      group = 0;
    }
  }
  if (padding == 1) {  // 3 characters: 18 bits, of which the last 2 are unused.
    // Nonzero unused bits would let several texts decode to the same bytes, so they are refused;
    // "QQ==" leaves group 0x410 and gives 0x41.
    if ((group & 0x3) != 0) return std::nullopt;
    bytes.push_back(static_cast<char>(group >> 10));
    bytes.push_back(static_cast<char>(group >> 2));
  } else if (padding == 2) {  // 2 characters: 12 bits, of which the last 4 are unused.
    if ((group & 0xF) != 0) return std::nullopt;
    bytes.push_back(static_cast<char>(group >> 4));
  }
  return bytes;
}

void PrintTo(const TemplateEntry& entry, std::ostream* out) {
  *out << '"' << entry.title << "\": [";
  // Only the first line, found by address, goes without a leading comma.
  for (const std::string& line : entry.lines)
    *out << (&line == &entry.lines[0] ? "\"" : ", \"") << line << '"';
  *out << ']';
}

std::optional<TemplateContent> ReadTemplateFile(std::string_view file, std::string& error) {
  // Line breaks or spaces are outside the alphabet, so such a file fails here.
  const std::optional<std::string> document = DecodeBase64(file);
  if (!document) {
    error = "not padded Base64 without line breaks";
    return std::nullopt;
  }
  return ParseTemplateDocument(*document, error);
}

std::optional<std::u32string> DecodeUtf8(std::string_view bytes) {
  std::u32string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    // An ASCII byte keeps length 1 and a smallest value of 0.
    std::size_t length = 1;
    char32_t c = lead;
    char32_t smallest = 0;
    if (lead >= 0xC0 && lead < 0xE0) {
      length = 2, c = lead & 0x1F, smallest = 0x80;
    } else if (lead >= 0xE0 && lead < 0xF0) {
      length = 3, c = lead & 0x0F, smallest = 0x800;
    } else if (lead >= 0xF0 && lead < 0xF8) {
      length = 4, c = lead & 0x07, smallest = 0x10000;
    } else if (lead >= 0x80) {
      return std::nullopt;
    }
    // A sequence cut short by the end of the bytes fails.
    if (bytes.size() - i < length) return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      c = c << 6 | (next & 0x3F);
    }
    // Overlong forms fall below smallest, e.g. C0 80 decodes to 0; F4 90 80 80 gives 0x110000 and
    // ED A0 80 gives the surrogate U+D800.
    if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    text.push_back(c);
    i += length;
  }
  return text;
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string bytes;
  for (const char32_t c : text) {
    if (c < 0x80) {
      bytes.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      bytes.push_back(static_cast<char>(0xC0 | c >> 6));
      bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      // U+4E2D gives E4, then (0x4E2D >> 6) & 0x3F = 0x38 as B8, then 0x2D as AD.
      bytes.push_back(static_cast<char>(0xE0 | c >> 12));
      bytes.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      bytes.push_back(static_cast<char>(0xF0 | c >> 18));
      bytes.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return bytes;
}

std::vector<std::string> ExpectedLines(std::u32string_view text) {
  // With no NUL, find returns npos and substr keeps the whole text.
  std::u32string clean(text.substr(0, text.find(U'\0')));
  for (char32_t& c : clean) {
    // Characters are replaced before the separator is chosen, so replacements never create or
    // remove a break.
    if (!IsXmlChar(c)) c = 0xFFFD;
  }
  // One CR LF anywhere makes CR LF the only separator, so "a\nb\r\nc" gives "a\nb" and "c".
  const std::u32string_view separator =
      clean.find(U"\r\n") != std::u32string::npos ? U"\r\n" : U"\n";
  std::vector<std::string> lines;
  // Looping while start is inside the text means a trailing separator adds no empty line, an empty
  // text gives no lines, and "\n\n" gives two empty ones.
  for (std::size_t start = 0; start < clean.size();) {
    // The last, unterminated line ends where the text does.
    const std::size_t end = std::min(clean.find(separator, start), clean.size());
    lines.push_back(EncodeUtf8(std::u32string_view(clean).substr(start, end - start)));
    start = end + separator.size();
  }
  return lines;
}

}  // namespace testing_support
