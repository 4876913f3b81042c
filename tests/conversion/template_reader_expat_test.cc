// The template reader against expat, on generated documents: every lexical
// form that the grammar allows, and those forms broken at random places. A
// document is read by the reader exactly when expat reads it as a template,
// and both find the same titles and lines. (A broken document that the
// reader takes by the earlier programs' layout must be one that expat
// refuses.)
#include <expat.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/base64.h"
#include "conversion/template_reader.h"
#include "recorded_template.h"
#include "support/memory_file.h"

namespace conversion {
namespace {

using testing_support::RecordedTemplate;

// The template that expat finds in `document`, or nullopt where it refuses
// the document or the document strays from the grammar (or has a DOCTYPE).
struct ExpatState {
  XML_Parser parser = nullptr;
  // Collects titles and lines as expat reports them, for comparison with the reader's recording.
  RecordedTemplate recorded;
  int depth = 0;
  std::string line;
  // Kept apart from expat's own result because a stopped parse and a grammar violation both count
  // as not a template.
  bool refused = false;
};

void Refuse(ExpatState& state) {
  state.refused = true;
  XML_StopParser(state.parser, XML_FALSE);
}

// Unlike the oracle, other attributes are ignored and a missing title reads as an empty string.
std::string Title(const XML_Char** attributes) {
  for (; attributes[0] != nullptr; attributes += 2) {
    if (std::strcmp(attributes[0], "title") == 0) return attributes[1];
  }
  return "";
}

std::optional<RecordedTemplate> ReadWithExpat(std::string_view document) {
  ExpatState state;
  state.parser = XML_ParserCreate(nullptr);
  XML_SetUserData(state.parser, &state);
  // Any DOCTYPE makes the document count as refused.
  XML_SetStartDoctypeDeclHandler(
      state.parser, [](void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        Refuse(*static_cast<ExpatState*>(data));
      });
  // The lambdas capture nothing, so they convert to the plain function pointers expat takes.
  XML_SetElementHandler(
      state.parser,
      [](void* data, const XML_Char* name, const XML_Char** attributes) {
        auto& state = *static_cast<ExpatState*>(data);
        static constexpr const char* kNames[] = {"template", "entry", "content"};
        if (state.depth > 2 || std::strcmp(name, kNames[state.depth]) != 0) return Refuse(state);
        if (state.depth == 0) state.recorded.title = Title(attributes);
        if (state.depth == 1) state.recorded.entries.push_back({Title(attributes), {}});
        ++state.depth;
      },
      [](void* data, const XML_Char*) {
        auto& state = *static_cast<ExpatState*>(data);
        // An entry without content is accepted here, and a self-closing content element gives an
        // empty line.
        if (state.depth == 3) state.recorded.entries.back().lines.push_back(state.line);
        state.line.clear();
        --state.depth;
      });
  XML_SetCharacterDataHandler(state.parser, [](void* data, const XML_Char* text, int length) {
    auto& state = *static_cast<ExpatState*>(data);
    const std::string_view piece(text, static_cast<size_t>(length));
    if (state.depth == 3) {
      state.line.append(piece);
    } else if (piece.find_first_not_of(" \t\r\n") != std::string_view::npos) {
      Refuse(state);
    }
  });
  const bool parsed = XML_Parse(state.parser, document.data(), static_cast<int>(document.size()),
                                XML_TRUE) == XML_STATUS_OK;
  XML_ParserFree(state.parser);
  if (!parsed || state.refused) return std::nullopt;
  return state.recorded;
}

// Generates documents of the grammar in random lexical forms.
class DocumentGenerator {
 public:
  // A fixed seed makes every run generate the same documents.
  explicit DocumentGenerator(unsigned seed) : random_(seed) {}

  std::string Document() {
    std::string document;
    // About one document in four starts with a UTF-8 byte order mark.
    if (Chance(4)) document += "\xEF\xBB\xBF";
    document += Pick<std::string_view>(
        {"", "<?xml version=\"1.0\"?>", "<?xml version='1.0' encoding='UTF-8'?>",
         "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>",
         "<?xml version = '1.0' standalone='yes' ?>"});
    // Break starts at this offset, so the declaration and mark are never broken.
    const size_t prolog_end = document.size();
    Misc(document);
    Element(document, 0);
    Misc(document);
    if (Chance(2)) Break(document, prolog_end);
    return document;
  }

 private:
  // True about once in every `in` calls.
  bool Chance(unsigned in) { return random_() % in == 0; }
  template <typename T>
  T Pick(std::initializer_list<T> choices) {
    return choices.begin()[random_() % choices.size()];
  }

  // Adds none to two items of what may stand between elements: whitespace, comments and processing
  // instructions.
  void Misc(std::string& out) {
    for (unsigned count = random_() % 3; count > 0; --count) {
      out += Pick<std::string_view>({" ", "\r\n", "\n\t", "<!-- 注释 - x -->", "<!---->",
                                     "<?app data?>", "<?p?>", "<?x-y a=\"1\"?>"});
    }
  }

  void Attributes(std::string& out, bool titled) {
    std::vector<std::string> attributes;
    // One titled element in five goes without a title; content never gets one.
    if (titled && !Chance(5)) attributes.push_back("title");
    for (unsigned count = random_() % 3; count > 0; --count) {
      // Names may repeat, which gives duplicate attributes that expat refuses.
      attributes.push_back(Pick<std::string>({"id", "x:y", "lang", "_a.b-c", "名"}));
    }
    // Shuffled so title is not always the first attribute.
    std::shuffle(attributes.begin(), attributes.end(), random_);
    for (const std::string& name : attributes) {
      const char quote = Chance(2) ? '"' : '\'';
      out.append(Pick<std::string_view>({" ", "\n", " \t"})).append(name);
      out.append(Pick<std::string_view>({"=", " = ", "\r\n="})) += quote;
      for (unsigned count = random_() % 4; count > 0; --count) {
        out += Pick<std::string_view>({"abc", "笔记", "&amp;", "&lt;&gt;", "&quot;", "&apos;",
                                       "&#20013;", "&#x4e2d;", "&#9;", "&#10;", "&#13;", "\t",
                                       "\r\n", "\r", "\n", ">", "]]>", " "});
      }
      // The other quote character is put inside the value, so quotes within values are exercised.
      out += quote == '"' ? "'" : "\"";
      out += quote;
    }
  }

  // Adds none to four pieces, among them references, CDATA sections, comments and raw CR that
  // parsers turn into LF.
  void Text(std::string& out) {
    for (unsigned count = random_() % 5; count > 0; --count) {
      out += Pick<std::string_view>({"one",
                                     "中文，标点。",
                                     " ",
                                     "\t",
                                     "\r\n",
                                     "\r",
                                     "\n",
                                     "&amp;",
                                     "&lt;b&gt;",
                                     "&quot;",
                                     "&apos;",
                                     "&#x1F600;",
                                     "&#13;",
                                     "&#65;",
                                     "]",
                                     "]]",
                                     "] ]>",
                                     ">",
                                     "<![CDATA[<b>&amp;]]>",
                                     "<![CDATA[]]]]><![CDATA[>]]>",
                                     "<![CDATA[\r\n]]>",
                                     "<!-- c -->",
                                     "<?pi x?>",
                                     "\xEF\xBF\xBD",
                                     "\xF0\x9F\x98\x80"});
    }
  }

  void Element(std::string& out, int depth) {
    static constexpr std::string_view kNames[] = {"template", "entry", "content"};
    const std::string_view name = kNames[depth];
    out.append("<").append(name);
    Attributes(out, depth < 2);
    out += Pick<std::string_view>({"", " ", "\n"});
    // About one element in six closes itself, giving templates without entries and entries without
    // content.
    if (Chance(6)) {
      out += "/>";
      return;
    }
    out += ">";
    if (depth == 2) {
      Text(out);
    } else {
      // Up to three children, each after optional whitespace, comments or instructions.
      for (unsigned count = random_() % 4; count > 0; --count) {
        Misc(out);
        Element(out, depth + 1);
      }
      Misc(out);
    }
    out.append("</").append(name).append(Pick<std::string_view>({">", " >", "\r\n>"}));
  }

  // Breaks `document` after its declaration: a byte taken out or put in, or
  // a piece repeated.
  void Break(std::string& document, size_t from) {
    if (document.size() <= from) return;
    // A position from the end of the declaration up to the last byte.
    const size_t at = from + random_() % (document.size() - from);
    switch (random_() % 3) {
      case 0:
        document.erase(at, 1);
        break;
      case 1:
        document.insert(at, 1,
                        Pick<char>({'<', '>', '&', ']', '"', '\'', '=', '-', '?', '!', '/', ' ',
                                    'x', '#', ';', '\x01', '\xFF', '\xB1', '\x80'}));
        break;
      default:
        // Repeats up to 11 bytes; a length of 0 leaves the document as it was.
        document.insert(at, document.substr(at, random_() % 12));
    }
  }

  std::mt19937 random_;
};

TEST(TemplateReaderExpatTest, ReadsWhatExpatReadsAndRefusesWhatItRefuses) {
  // Fixed seeds make failures repeatable.
  DocumentGenerator generator(25);
  std::mt19937 random(26);
  int read = 0, refused = 0;
  for (int round = 0; round < 5000; ++round) {
    const std::string document = generator.Document();
    const std::optional<RecordedTemplate> expected = ReadWithExpat(document);
    testing_support::MemoryFile file(EncodeBase64(document));
    testing_support::TemplateRecorder recorder;
    std::string reason;
    // The last argument varies from 1 to 64 across rounds.
    const TemplateReadResult result = ReadTemplateFile(file, recorder, reason, 1 + random() % 64);
    SCOPED_TRACE(testing::PrintToString(document));
    // A document taken by the older layout is only checked to be one expat refuses.
    if (recorder.restarts() > 0) {
      EXPECT_EQ(expected, std::nullopt) << "read by the layout, but well-formed";
      continue;
    }
    if (expected) {
      ++read;
      ASSERT_EQ(result, TemplateReadResult::kRead) << reason;
      ASSERT_EQ(recorder.recorded(), *expected);
    } else {
      ++refused;
      ASSERT_EQ(result, TemplateReadResult::kRefused);
      // A refusal must always come with a reason.
      ASSERT_FALSE(reason.empty());
    }
  }
  // Both kinds in numbers, or the generator has lost its way.
  EXPECT_GT(read, 1500);
  // Thresholds on both counts show the generator still produces plenty of each kind.
  EXPECT_GT(refused, 1500);
}

}  // namespace
}  // namespace conversion
