#include "conversion/template_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "conversion/base64.h"
#include "conversion/file_pieces.h"
#include "textops/codepage.h"
#include "textops/text.h"

namespace conversion {
namespace {

// The longest title and the most bytes of attribute names in one tag that the
// reader keeps; longer ones are refused, so that memory stays bounded.
constexpr size_t kLongestTitle = 1 << 16;
constexpr size_t kMostAttributeNameBytes = 1 << 16;
// Slow-path text is handed on in pieces of about this size.
constexpr size_t kTextPieceSize = 1 << 12;

// The bytes of the document that a template file holds: its Base64 read in
// pieces and decoded, at hand one buffer at a time.
class DocumentBytes {
 public:
  enum class Status { kOk, kEnd, kBadBase64, kReadFailed, kCancelled };

  DocumentBytes(textops::SequentialFile& file, size_t piece_size, const ReadHooks& hooks)
      : file_(file),
        piece_size_(piece_size),
        uncounted_{.bytes_read = nullptr, .stop = hooks.stop},
        pieces_(std::make_unique<FilePieces>(file, piece_size, FilePieces::kNoLimit, hooks)),
        bytes_(std::make_unique_for_overwrite<char[]>(Base64Decoder::Room(piece_size))) {}

  // Goes back to the first byte, for a reading that counts no progress (the
  // first reading counted every byte). False when the file cannot rewind.
  bool Rewind() {
    at_ = end_ = bytes_.get();
    decoder_ = Base64Decoder();
    line_ = 1;
    status_ = Status::kOk;
    if (!file_.Rewind()) {
      status_ = Status::kReadFailed;
      return false;
    }
    pieces_ = std::make_unique<FilePieces>(file_, piece_size_, FilePieces::kNoLimit, uncounted_);
    return true;
  }

  // The next byte, or -1 at the end and on every failure.
  int Peek() {
    if (at_ == end_ && !Fill()) return -1;
    return static_cast<unsigned char>(*at_);
  }
  // Takes the next byte: Peek() and past it.
  int Next() {
    const int byte = Peek();
    if (byte < 0) return byte;
    ++at_;
    if (byte == '\n') ++line_;
    return byte;
  }

  // The bytes at hand: from `at()` to `end()`. Skip() passes over some.
  const char* at() const { return at_; }
  const char* end() const { return end_; }
  void Skip(size_t count) {
    line_ += static_cast<uint64_t>(std::count(at_, at_ + count, '\n'));
    at_ += count;
  }
  // Fills the buffer when it is used up; false at the end and on failure.
  bool Fill();
  // Reads the rest of the file, so that the status tells whether all of it
  // can be read and decoded.
  void SkipToEnd() {
    while (Fill()) at_ = end_;
  }

  uint64_t line() const { return line_; }
  Status status() const { return status_; }

 private:
  textops::SequentialFile& file_;
  const size_t piece_size_;
  const ReadHooks uncounted_;
  std::unique_ptr<FilePieces> pieces_;  // of Base64
  std::unique_ptr<char[]> bytes_;       // decoded
  const char* at_ = bytes_.get();
  const char* end_ = bytes_.get();
  Base64Decoder decoder_;
  uint64_t line_ = 1;
  Status status_ = Status::kOk;
};

bool DocumentBytes::Fill() {
  while (at_ == end_ && status_ == Status::kOk) {
    if (pieces_->at_end()) {
      status_ = decoder_.Finish() ? Status::kEnd : Status::kBadBase64;
      break;
    }
    if (!pieces_->Next(0)) {
      status_ =
          pieces_->Failure() == ReadResult::kCancelled ? Status::kCancelled : Status::kReadFailed;
      break;
    }
    char* const end = decoder_.Decode(pieces_->piece(), bytes_.get());
    if (end == nullptr) {
      status_ = Status::kBadBase64;
      break;
    }
    at_ = bytes_.get();
    end_ = end;
  }
  return at_ != end_;
}

bool IsSpace(int byte) { return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n'; }

bool IsXmlCharacter(uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

bool IsNameStartCharacter(uint32_t c) {
  return c == ':' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
         (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
         (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
         (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameCharacter(uint32_t c) {
  return IsNameStartCharacter(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The number of bytes at the end of `bytes` that start a UTF-8 sequence that
// they do not finish (0 to 3).
size_t UnfinishedUtf8Tail(std::string_view bytes) {
  for (size_t back = 1; back <= std::min<size_t>(3, bytes.size()); ++back) {
    const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if (byte < 0x80) return 0;
    if (byte >= 0xC0) {
      const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
      return length > back ? back : 0;
    }
  }
  return 0;
}

// The length of the run of bytes from `in` that go into a line as they stand,
// as far as the bytes themselves show: all but markup ("<", "&"), CR, "]"
// (which may start "]]>"), controls other than TAB and LF, and EF BF, the
// start of U+FFFE and U+FFFF. Whether the run is UTF-8 is for the caller to
// check.
size_t PlainTextRun(const char* in, const char* end) {
  const char* const start = in;
#ifdef __SSE2__
  // Each step looks at 17 bytes, so that EF BF is found whole.
  for (; end - in >= 17; in += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 1));
    const auto equal = [](__m128i v, char value) {
      return _mm_cmpeq_epi8(v, _mm_set1_epi8(value));
    };
    const __m128i control =
        _mm_andnot_si128(_mm_or_si128(equal(bytes, '\t'), equal(bytes, '\n')),
                         _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x1F)), bytes));
    const __m128i markup = _mm_or_si128(_mm_or_si128(equal(bytes, '<'), equal(bytes, '&')),
                                        _mm_or_si128(equal(bytes, '\r'), equal(bytes, ']')));
    const __m128i specials = _mm_and_si128(equal(bytes, '\xEF'), equal(next, '\xBF'));
    const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(control, markup), specials));
    if (mask != 0)
      return static_cast<size_t>(in - start) + __builtin_ctz(static_cast<unsigned>(mask));
  }
#endif
  for (; in != end; ++in) {
    const auto byte = static_cast<unsigned char>(*in);
    if ((byte < 0x20 && byte != '\t' && byte != '\n') || byte == '<' || byte == '&' ||
        byte == '\r' || byte == ']' || (byte == 0xEF && (end - in < 2 || in[1] == '\xBF'))) {
      break;
    }
  }
  return static_cast<size_t>(in - start);
}

// The elements of the grammar, by their depth.
enum Depth { kOutside, kInTemplate, kInEntry, kInContent };
constexpr std::string_view kElementNames[] = {"template", "entry", "content"};

std::string LineReason(uint64_t line, std::string_view what) {
  return "第 " + std::to_string(line) + " 行：" + std::string(what);
}

// The XML reader of the grammar: a pull reader over DocumentBytes.
class XmlTemplateReader {
 public:
  XmlTemplateReader(DocumentBytes& bytes, TemplateVisitor& visitor)
      : bytes_(bytes), visitor_(visitor) {}

  // Reads the whole document. False when it is refused (refusal() says why),
  // the visitor stopped it, or the bytes ran out.
  bool Read();

  // Why the document was refused: the text for the user.
  const std::string& refusal() const { return refusal_; }
  bool stopped() const { return stopped_; }

 private:
  // Each of these returns false when the reading ends there (a refusal, a
  // stop, a failure of the bytes).
  bool Refuse(std::string_view what) {
    if (refusal_.empty()) refusal_ = LineReason(bytes_.line(), what);
    return false;
  }
  bool Visited(bool carry_on) {
    stopped_ = stopped_ || !carry_on;
    return carry_on;
  }
  bool RefuseEnd() { return Refuse("文档不完整"); }

  // The next character, UTF-8 decoded and checked to be an XML character;
  // nullopt (refused) otherwise or at the end.
  std::optional<uint32_t> NextCharacter();
  bool Expect(std::string_view bytes);
  void SkipSpaces() {
    while (IsSpace(bytes_.Peek())) bytes_.Next();
  }
  bool SkipRequiredSpaces();

  // A name: appended to `name` up to `keep` bytes; `whole` tells whether it
  // fit.
  bool ReadName(std::string& name, size_t keep, bool& whole);

  bool ReadDeclaration();
  bool ReadElement(Depth parent);
  bool ReadMarkupAfterLessThan(Depth depth, bool& element_ends);
  bool ReadComment();
  bool ReadProcessingInstruction(bool at_start);
  bool ReadCdata(Depth depth);
  bool ReadReference(uint32_t& character, bool& is_character_reference);
  bool ReadAttributeValue(std::string* value);
  bool ReadStartTag(Depth depth, bool& empty);
  bool ReadEndTag(Depth depth);
  bool ReadText(Depth depth);

  // Character data at `depth`: a line's text in content, whitespace
  // elsewhere.
  bool TakeCharacter(Depth depth, uint32_t character);
  bool FlushText();
  bool ReadPlainRuns();
  bool ReadPlainCharacters(size_t count);

  DocumentBytes& bytes_;
  TemplateVisitor& visitor_;
  std::string refusal_;
  bool stopped_ = false;
  std::string text_;   // a line's text not yet handed on
  std::string title_;  // of the element whose start tag is being read
  std::vector<std::string> attribute_names_;
};

std::optional<uint32_t> XmlTemplateReader::NextCharacter() {
  const int first = bytes_.Next();
  if (first < 0) {
    RefuseEnd();
    return std::nullopt;
  }
  uint32_t c = static_cast<uint32_t>(first);
  int more = 0;
  uint32_t low = 0x80, high = 0xBF;  // the second byte's range
  if (c >= 0x80) {
    if (c >= 0xC2 && c <= 0xDF) {
      more = 1;
      c &= 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      more = 2;
      low = c == 0xE0 ? 0xA0 : 0x80;
      high = c == 0xED ? 0x9F : 0xBF;
      c &= 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3;
      low = c == 0xF0 ? 0x90 : 0x80;
      high = c == 0xF4 ? 0x8F : 0xBF;
      c &= 0x07;
    } else {
      Refuse("不是 UTF-8 编码");
      return std::nullopt;
    }
  }
  for (int i = 0; i < more; ++i) {
    const int next = bytes_.Peek();
    if (next < 0 || static_cast<uint32_t>(next) < low || static_cast<uint32_t>(next) > high) {
      Refuse("不是 UTF-8 编码");
      return std::nullopt;
    }
    bytes_.Next();
    c = c << 6 | (static_cast<uint32_t>(next) & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  if (!IsXmlCharacter(c)) {
    Refuse("XML 中不允许的字符");
    return std::nullopt;
  }
  return c;
}

bool XmlTemplateReader::Expect(std::string_view expected) {
  for (const char byte : expected) {
    const int next = bytes_.Next();
    if (next < 0) return RefuseEnd();
    if (next != static_cast<unsigned char>(byte)) return Refuse("XML 格式有误");
  }
  return true;
}

bool XmlTemplateReader::SkipRequiredSpaces() {
  if (!IsSpace(bytes_.Peek())) return bytes_.Peek() < 0 ? RefuseEnd() : Refuse("XML 格式有误");
  SkipSpaces();
  return true;
}

bool XmlTemplateReader::ReadName(std::string& name, size_t keep, bool& whole) {
  whole = true;
  bool first = true;
  for (;;) {
    const int peeked = bytes_.Peek();
    if (peeked < 0) return RefuseEnd();
    // A name ends at the first byte that cannot go on one; all such bytes
    // are ASCII.
    if (peeked < 0x80 && !(first ? IsNameStartCharacter(static_cast<uint32_t>(peeked))
                                 : IsNameCharacter(static_cast<uint32_t>(peeked)))) {
      return first ? Refuse("XML 格式有误") : true;
    }
    const size_t size = name.size();
    const std::optional<uint32_t> c = NextCharacter();
    if (!c) return false;
    if (!(first ? IsNameStartCharacter(*c) : IsNameCharacter(*c))) return Refuse("XML 格式有误");
    first = false;
    AppendUtf8(name, *c);
    if (name.size() > keep) {
      name.resize(size);
      whole = false;
    }
  }
}

bool XmlTemplateReader::ReadReference(uint32_t& character, bool& is_character_reference) {
  // After "&".
  is_character_reference = bytes_.Peek() == '#';
  if (is_character_reference) {
    bytes_.Next();
    const bool hex = bytes_.Peek() == 'x';
    if (hex) bytes_.Next();
    uint64_t value = 0;
    int digits = 0;
    for (;;) {
      const int byte = bytes_.Next();
      if (byte < 0) return RefuseEnd();
      if (byte == ';') break;
      int digit = -1;
      if (byte >= '0' && byte <= '9') {
        digit = byte - '0';
      } else if (hex && byte >= 'a' && byte <= 'f') {
        digit = byte - 'a' + 10;
      } else if (hex && byte >= 'A' && byte <= 'F') {
        digit = byte - 'A' + 10;
      }
      if (digit < 0) return Refuse("字符引用有误");
      value = std::min<uint64_t>(value * (hex ? 16 : 10) + static_cast<uint64_t>(digit), 0x110000);
      ++digits;
    }
    if (digits == 0 || !IsXmlCharacter(static_cast<uint32_t>(value))) {
      return Refuse("字符引用有误");
    }
    character = static_cast<uint32_t>(value);
    return true;
  }
  std::string name;
  bool whole = true;
  if (!ReadName(name, 8, whole)) return false;
  if (!Expect(";")) return false;
  static constexpr struct {
    std::string_view name;
    char character;
  } kEntities[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"apos", '\''}, {"quot", '"'}};
  for (const auto& entity : kEntities) {
    if (whole && name == entity.name) {
      character = static_cast<unsigned char>(entity.character);
      return true;
    }
  }
  return Refuse("未定义的实体 &" + name + (whole ? ";" : "…;"));
}

bool XmlTemplateReader::ReadAttributeValue(std::string* value) {
  const int quote = bytes_.Next();
  if (quote != '"' && quote != '\'') return quote < 0 ? RefuseEnd() : Refuse("XML 格式有误");
  for (;;) {
    const int peeked = bytes_.Peek();
    if (peeked < 0) return RefuseEnd();
    if (peeked == quote) {
      bytes_.Next();
      return true;
    }
    if (peeked == '<') return Refuse("属性值中有“<”");
    uint32_t c;
    if (peeked == '&') {
      bytes_.Next();
      bool is_character_reference;
      if (!ReadReference(c, is_character_reference)) return false;
    } else {
      const std::optional<uint32_t> next = NextCharacter();
      if (!next) return false;
      c = *next;
      // A line break, a CR LF, or a TAB in an attribute value is a space.
      if (c == '\r' && bytes_.Peek() == '\n') bytes_.Next();
      if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    }
    if (value == nullptr) continue;
    AppendUtf8(*value, c);
    if (value->size() > kLongestTitle) return Refuse("标题太长");
  }
}

bool XmlTemplateReader::ReadDeclaration() {
  // After "<?xml" and a space: version, then encoding and standalone,
  // each optional, in this order.
  static constexpr std::string_view kNames[] = {"version", "encoding", "standalone"};
  size_t next_name = 0;
  for (;;) {
    SkipSpaces();
    if (bytes_.Peek() == '?') break;
    std::string name;
    bool whole;
    if (!ReadName(name, 16, whole)) return false;
    size_t index = next_name;
    while (index < std::size(kNames) && kNames[index] != name) ++index;
    if (!whole || index == std::size(kNames) || (next_name == 0 && index != 0)) {
      return Refuse("XML 声明有误");
    }
    next_name = index + 1;
    SkipSpaces();
    if (!Expect("=")) return false;
    SkipSpaces();
    std::string value;
    if (!ReadAttributeValue(&value)) return false;
    if (index == 0 && value != "1.0") return Refuse("不支持的 XML 版本 " + value);
    if (index == 1 && textops::ToUpperCase(value) != "UTF-8") {
      return Refuse("不支持的编码 " + value);
    }
    if (index == 2 && value != "yes" && value != "no") return Refuse("XML 声明有误");
    // Each pseudo-attribute is preceded by a space.
    if (bytes_.Peek() != '?' && !IsSpace(bytes_.Peek())) return Refuse("XML 声明有误");
  }
  if (next_name == 0) return Refuse("XML 声明有误");
  return Expect("?>");
}

bool XmlTemplateReader::ReadComment() {
  // After "<!--".
  for (;;) {
    const std::optional<uint32_t> c = NextCharacter();
    if (!c) return false;
    if (*c != '-' || bytes_.Peek() != '-') continue;
    bytes_.Next();
    return bytes_.Peek() == '>' ? Expect(">") : Refuse("注释中有“--”");
  }
}

bool XmlTemplateReader::ReadProcessingInstruction(bool at_start) {
  // After "<?".
  std::string target;
  bool whole;
  if (!ReadName(target, 8, whole)) return false;
  if (whole && textops::ToLowerCase(target) == "xml") {
    if (!at_start || target != "xml") return Refuse("XML 声明不在文档开头");
    if (!SkipRequiredSpaces()) return false;
    return ReadDeclaration();
  }
  if (bytes_.Peek() == '?') return Expect("?>");
  if (!SkipRequiredSpaces()) return false;
  for (;;) {
    const std::optional<uint32_t> c = NextCharacter();
    if (!c) return false;
    if (*c == '?' && bytes_.Peek() == '>') return Expect(">");
  }
}

bool XmlTemplateReader::FlushText() {
  if (text_.empty()) return true;
  const bool carry_on = Visited(visitor_.AppendToLine(text_));
  text_.clear();
  return carry_on;
}

bool XmlTemplateReader::TakeCharacter(Depth depth, uint32_t character) {
  if (depth != kInContent) {
    return IsSpace(static_cast<int>(character)) || Refuse("元素之间有文字");
  }
  AppendUtf8(text_, character);
  return text_.size() < kTextPieceSize || FlushText();
}

bool XmlTemplateReader::ReadCdata(Depth depth) {
  // After "<![CDATA[": up to "]]>".
  int brackets = 0;
  for (;;) {
    const std::optional<uint32_t> c = NextCharacter();
    if (!c) return false;
    if (*c == '>' && brackets >= 2) return true;
    if (*c == ']') {
      // A "]" counts only once it is known not to end the section.
      if (++brackets > 2 && !TakeCharacter(depth, ']')) return false;
      brackets = std::min(brackets, 2);
      continue;
    }
    for (; brackets > 0; --brackets) {
      if (!TakeCharacter(depth, ']')) return false;
    }
    uint32_t character = *c;
    if (character == '\r') {
      if (bytes_.Peek() == '\n') bytes_.Next();
      character = '\n';
    }
    if (!TakeCharacter(depth, character)) return false;
  }
}

bool XmlTemplateReader::ReadPlainRuns() {
  // The fast way through a line's text: whole runs of plain UTF-8, and the
  // end of one content element and the start of the next as the program
  // writes them.
  static constexpr std::string_view kNextLine = "</content>\r\n<content>";
  for (;;) {
    const char* const at = bytes_.at();
    const char* const end = bytes_.end();
    if (at == end) return true;
    if (static_cast<size_t>(end - at) >= kNextLine.size() &&
        std::string_view(at, kNextLine.size()) == kNextLine) {
      bytes_.Skip(kNextLine.size());
      if (!FlushText() || !Visited(visitor_.EndLine())) return false;
      continue;
    }
    size_t run = PlainTextRun(at, end);
    if (at + run == end) run -= UnfinishedUtf8Tail({at, run});
    if (run == 0) return true;
    // A run that is not UTF-8 goes character by character, to the refusal.
    if (!textops::IsValidUtf8({at, run})) return ReadPlainCharacters(run);
    if (!FlushText() || !Visited(visitor_.AppendToLine({at, run}))) return false;
    bytes_.Skip(run);
  }
}

bool XmlTemplateReader::ReadPlainCharacters(size_t count) {
  for (const char* const end = bytes_.at() + count; bytes_.at() < end;) {
    const std::optional<uint32_t> c = NextCharacter();
    if (!c || !TakeCharacter(kInContent, *c)) return false;
  }
  return true;
}

bool XmlTemplateReader::ReadText(Depth depth) {
  // Character data up to the next "<" or the end.
  for (;;) {
    if (depth == kInContent && !ReadPlainRuns()) return false;
    const int peeked = bytes_.Peek();
    if (peeked < 0 || peeked == '<') return true;
    uint32_t c;
    if (peeked == '&') {
      bytes_.Next();
      bool is_character_reference;
      if (!ReadReference(c, is_character_reference)) return false;
    } else if (peeked == ']') {
      // "]]>" may not stand in text.
      int brackets = 0;
      while (bytes_.Peek() == ']') {
        bytes_.Next();
        ++brackets;
        if (!TakeCharacter(depth, ']')) return false;
      }
      if (brackets >= 2 && bytes_.Peek() == '>') return Refuse("文字中有“]]>”");
      continue;
    } else {
      const std::optional<uint32_t> next = NextCharacter();
      if (!next) return false;
      c = *next;
      if (c == '\r') {
        if (bytes_.Peek() == '\n') bytes_.Next();
        c = '\n';
      }
    }
    if (!TakeCharacter(depth, c)) return false;
  }
}

bool XmlTemplateReader::ReadStartTag(Depth depth, bool& empty) {
  // After "<", at a name start. `depth` is that of the element's parent.
  std::string name;
  bool whole;
  if (!ReadName(name, 16, whole)) return false;
  if (depth == kInContent || !whole || name != kElementNames[depth]) {
    return Refuse("不认识的元素 " + name + (whole ? "" : "…"));
  }
  title_.clear();
  attribute_names_.clear();
  size_t name_bytes = 0;
  for (;;) {
    const bool spaced = IsSpace(bytes_.Peek());
    SkipSpaces();
    const int peeked = bytes_.Peek();
    if (peeked < 0) return RefuseEnd();
    if (peeked == '>' || peeked == '/') {
      empty = peeked == '/';
      return Expect(empty ? "/>" : ">");
    }
    if (!spaced) return Refuse("XML 格式有误");
    std::string attribute;
    if (!ReadName(attribute, kMostAttributeNameBytes, whole)) return false;
    name_bytes += attribute.size();
    if (!whole || name_bytes > kMostAttributeNameBytes) return Refuse("标签太长");
    if (std::find(attribute_names_.begin(), attribute_names_.end(), attribute) !=
        attribute_names_.end()) {
      return Refuse("属性 " + attribute + " 重复");
    }
    attribute_names_.push_back(attribute);
    SkipSpaces();
    if (!Expect("=")) return false;
    SkipSpaces();
    const bool is_title = attribute == "title" && depth != kInEntry;
    if (!ReadAttributeValue(is_title ? &title_ : nullptr)) return false;
  }
}

bool XmlTemplateReader::ReadEndTag(Depth depth) {
  // After "</". `depth` is that of the element's content.
  std::string name;
  bool whole;
  if (!ReadName(name, 16, whole)) return false;
  const std::string_view open = kElementNames[depth - 1];
  if (!whole || name != open) {
    return Refuse("结束标签 " + name + (whole ? "" : "…") + " 与开始标签 " + std::string(open) +
                  " 不配对");
  }
  SkipSpaces();
  return Expect(">");
}

bool XmlTemplateReader::ReadMarkupAfterLessThan(Depth depth, bool& element_ends) {
  // After "<" inside an element whose content is at `depth`.
  element_ends = false;
  const int peeked = bytes_.Peek();
  if (peeked == '/') {
    bytes_.Next();
    element_ends = true;
    return ReadEndTag(depth);
  }
  if (peeked == '?') {
    bytes_.Next();
    return ReadProcessingInstruction(false);
  }
  if (peeked == '!') {
    bytes_.Next();
    if (bytes_.Peek() == '-') return Expect("--") && ReadComment();
    return Expect("[CDATA[") && ReadCdata(depth);
  }
  return ReadElement(depth);
}

bool XmlTemplateReader::ReadElement(Depth parent) {
  bool empty = false;
  if (!ReadStartTag(parent, empty)) return false;
  const auto depth = static_cast<Depth>(parent + 1);
  if (depth == kInTemplate && !Visited(visitor_.StartTemplate(title_))) return false;
  if (depth == kInEntry && !Visited(visitor_.StartEntry(title_))) return false;
  for (bool element_ends = empty; !element_ends;) {
    if (!ReadText(depth)) return false;
    if (bytes_.Next() != '<') return RefuseEnd();
    if (!ReadMarkupAfterLessThan(depth, element_ends)) return false;
  }
  if (depth == kInEntry) return Visited(visitor_.EndEntry());
  if (depth == kInContent) return FlushText() && Visited(visitor_.EndLine());
  return true;
}

bool XmlTemplateReader::Read() {
  // A byte-order mark may come first, and the declaration only right after.
  if (bytes_.Peek() == 0xEF && !Expect("\xEF\xBB\xBF")) return false;
  bool at_start = true;
  bool root_read = false;
  for (;; at_start = false) {
    if (IsSpace(bytes_.Peek())) at_start = false;
    SkipSpaces();
    const int peeked = bytes_.Next();
    if (peeked < 0) break;
    if (peeked != '<') return Refuse(root_read ? "根元素之后有内容" : "元素之外有文字");
    if (bytes_.Peek() == '?') {
      bytes_.Next();
      if (!ReadProcessingInstruction(at_start)) return false;
    } else if (bytes_.Peek() == '!') {
      bytes_.Next();
      if (bytes_.Peek() == 'D') return Refuse("不接受文档类型声明（DOCTYPE）");
      if (!Expect("--") || !ReadComment()) return false;
    } else if (root_read) {
      return Refuse("根元素之后有内容");
    } else {
      if (!ReadElement(kOutside)) return false;
      root_read = true;
    }
  }
  return root_read || Refuse("没有 template 元素");
}

// Reads a document by the earlier programs' layout, byte by byte (only
// templates that the XML reader refuses come here). Without a visitor it only
// checks the layout and finds whether every line is UTF-8.
class LayoutReader {
 public:
  LayoutReader(DocumentBytes& bytes, TemplateVisitor* visitor, bool lines_in_gb18030)
      : bytes_(bytes), visitor_(visitor), lines_in_gb18030_(lines_in_gb18030) {}

  // True when the whole document is laid out so (and the visitor took it).
  bool Read();
  bool lines_are_utf8() const { return lines_are_utf8_; }
  bool stopped() const { return stopped_; }

 private:
  bool Expect(std::string_view expected) {
    for (const char byte : expected) {
      if (bytes_.Next() != static_cast<unsigned char>(byte)) return false;
    }
    return true;
  }
  bool Visited(bool carry_on) {
    stopped_ = stopped_ || !carry_on;
    return carry_on;
  }
  // The title up to "\">" and CR LF, in UTF-8 (from GB18030 when it is not
  // UTF-8); nullopt when none ends within kLongestTitle bytes.
  std::optional<std::string> ReadTitle();
  bool ReadLine();
  // Hands on the bytes of the line kept so far but the last `keep`.
  bool HandOn(size_t keep, bool line_ends);

  DocumentBytes& bytes_;
  TemplateVisitor* const visitor_;
  const bool lines_in_gb18030_;
  bool lines_are_utf8_ = true;
  bool stopped_ = false;
  std::string line_;  // bytes of the line under way not yet handed on
  std::string utf8_;  // their UTF-8
};

std::optional<std::string> LayoutReader::ReadTitle() {
  static constexpr std::string_view kEnd = "\">\r\n";
  std::string title;
  while (!title.ends_with(kEnd)) {
    const int byte = bytes_.Next();
    if (byte < 0 || title.size() > kLongestTitle) return std::nullopt;
    title += static_cast<char>(byte);
  }
  title.resize(title.size() - kEnd.size());
  return textops::IsValidUtf8(title) ? title : textops::TextToUtf8(title);
}

bool LayoutReader::HandOn(size_t keep, bool line_ends) {
  const size_t size = line_.size() - keep;
  if (visitor_ == nullptr) {
    // Only whether the line is UTF-8, so far: a character cut short waits.
    const size_t whole = line_ends ? size : size - UnfinishedUtf8Tail({line_.data(), size});
    lines_are_utf8_ = lines_are_utf8_ && textops::IsValidUtf8({line_.data(), whole});
    line_.erase(0, whole);
    return true;
  }
  std::string_view piece(line_.data(), size);
  size_t used = size;
  if (lines_in_gb18030_) {
    utf8_.clear();
    used = textops::AppendTextAsUtf8(piece, line_ends, utf8_);
    piece = utf8_;
  }
  if (!piece.empty() && !Visited(visitor_->AppendToLine(piece))) return false;
  line_.erase(0, used);
  return true;
}

bool LayoutReader::ReadLine() {
  // After "<content>": the bytes up to the first CR LF, which must follow
  // "</content>".
  static constexpr std::string_view kEnd = "</content>";
  line_.clear();
  for (;;) {
    const int byte = bytes_.Next();
    if (byte < 0) return false;
    if (byte == '\r' && bytes_.Peek() == '\n') {
      bytes_.Next();
      if (!line_.ends_with(kEnd)) return false;
      line_.resize(line_.size() - kEnd.size());
      return HandOn(0, true) && (visitor_ == nullptr || Visited(visitor_->EndLine()));
    }
    line_ += static_cast<char>(byte);
    if (line_.size() >= kTextPieceSize && !HandOn(kEnd.size() + 1, false)) return false;
  }
}

bool LayoutReader::Read() {
  if (!Expect("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<template title=\"")) return false;
  const std::optional<std::string> template_title = ReadTitle();
  if (!template_title || !Expect("<entry title=\"")) return false;
  const std::optional<std::string> entry_title = ReadTitle();
  if (!entry_title) return false;
  if (visitor_ != nullptr && (!Visited(visitor_->StartTemplate(*template_title)) ||
                              !Visited(visitor_->StartEntry(*entry_title)))) {
    return false;
  }
  for (;;) {
    if (!Expect("<")) return false;
    if (bytes_.Peek() != 'c') break;
    if (!Expect("content>") || !ReadLine()) return false;
  }
  return Expect("/entry>\r\n</template>") && bytes_.Peek() < 0 &&
         (visitor_ == nullptr || Visited(visitor_->EndEntry()));
}

}  // namespace

TemplateReadResult ReadTemplateFile(textops::SequentialFile& file, TemplateVisitor& visitor,
                                    std::string& reason, size_t piece_size,
                                    const ReadHooks& hooks) {
  DocumentBytes bytes(file, piece_size, hooks);
  // What the bytes' failure makes of a reading, if anything.
  const auto failure = [&]() -> std::optional<TemplateReadResult> {
    switch (bytes.status()) {
      case DocumentBytes::Status::kOk:
      case DocumentBytes::Status::kEnd:
        return std::nullopt;
      case DocumentBytes::Status::kBadBase64:
        reason = "Base64 编码有误";
        return TemplateReadResult::kRefused;
      case DocumentBytes::Status::kReadFailed:
        return TemplateReadResult::kReadFailed;
      case DocumentBytes::Status::kCancelled:
        return TemplateReadResult::kCancelled;
    }
    return std::nullopt;
  };

  XmlTemplateReader xml(bytes, visitor);
  const bool read = xml.Read();
  // A refusal is for Base64 that is wrong anywhere in the file first.
  if (!read && !xml.stopped()) bytes.SkipToEnd();
  if (const auto failed = failure()) return *failed;
  if (xml.stopped()) return TemplateReadResult::kStopped;
  if (read) return TemplateReadResult::kRead;

  // Refused as XML: an earlier program's layout, maybe.
  LayoutReader check(bytes, nullptr, false);
  const bool laid_out = bytes.Rewind() && check.Read();
  if (const auto failed = failure()) return *failed;
  if (!laid_out) {
    reason = xml.refusal();
    return TemplateReadResult::kRefused;
  }
  if (!visitor.Restart()) return TemplateReadResult::kStopped;
  LayoutReader layout(bytes, &visitor, !check.lines_are_utf8());
  const bool read_again = bytes.Rewind() && layout.Read();
  if (const auto failed = failure()) return *failed;
  if (layout.stopped()) return TemplateReadResult::kStopped;
  // The file changed between the readings.
  if (!read_again) return TemplateReadResult::kReadFailed;
  return TemplateReadResult::kRead;
}

}  // namespace conversion
