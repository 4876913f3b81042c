// A template as the template reader tells it, recorded whole, for tests and
// the fuzzer.
#ifndef TESTS_CONVERSION_RECORDED_TEMPLATE_H_
#define TESTS_CONVERSION_RECORDED_TEMPLATE_H_

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/template_reader.h"

namespace testing_support {

// One entry as the recorder saw it: its title, and each line made of the AppendToLine pieces that
// came before an EndLine. The defaulted == compares the title, then the lines in order.
struct RecordedEntry {
  std::string title;
  std::vector<std::string> lines;
  bool operator==(const RecordedEntry&) const = default;
};
// Entries are kept in call order, and a repeated title stays a separate entry, so tests can
// compare the whole template with a single ==.
struct RecordedTemplate {
  std::string title;
  std::vector<RecordedEntry> entries;
  bool operator==(const RecordedTemplate&) const = default;
};
// The hook that gtest uses to print a RecordedTemplate in failure messages. For title "t" with one
// entry "a" holding line "x", it writes "t" { "a": ["x" ] }.
inline void PrintTo(const RecordedTemplate& recorded, std::ostream* out) {
  *out << '"' << recorded.title << "\" {";
  for (const RecordedEntry& entry : recorded.entries) {
    *out << " \"" << entry.title << "\": [";
    for (const std::string& line : entry.lines) *out << '"' << line << "\" ";
    *out << ']';
  }
  *out << " }";
}

// Records what the reader tells, checking the order of the calls.
class TemplateRecorder final : public conversion::TemplateVisitor {
 public:
  bool StartTemplate(std::string_view title) override {
    // A second StartTemplate clears in_order_. Nothing but Restart sets it true again.
    in_order_ = in_order_ && !started_;
    started_ = true;
    recorded_.title = title;
    return true;
  }
  bool StartEntry(std::string_view title) override {
    // An entry needs a started template and no open entry, so entries cannot nest.
    in_order_ = in_order_ && started_ && !in_entry_;
    in_entry_ = true;
    recorded_.entries.push_back({.title = std::string(title), .lines = {}});
    return true;
  }
  bool AppendToLine(std::string_view piece) override {
    // An empty piece counts as out of order. Pieces are joined in line_ until EndLine.
    in_order_ = in_order_ && in_entry_ && !piece.empty();
    line_.append(piece);
    return true;
  }
  bool EndLine() override {
    in_order_ = in_order_ && in_entry_;
    // A line ended outside an entry is dropped. line_ is cleared after the move, because a
    // moved-from string's contents are unspecified.
    if (in_entry_) recorded_.entries.back().lines.push_back(std::move(line_));
    line_.clear();
    return true;
  }
  bool EndEntry() override {
    // Ending an entry with a line that has pieces but no EndLine is out of order. line_ is kept,
    // so in_order() reports it as well.
    in_order_ = in_order_ && in_entry_ && line_.empty();
    in_entry_ = false;
    return true;
  }
  bool Restart() override {
    // Everything is reset except the count. After two Restarts, restarts_ is 2 and recorded_ holds
    // only what came after the last one.
    const int restarts = restarts_ + 1;
    *this = TemplateRecorder();
    restarts_ = restarts;
    return true;
  }

  const RecordedTemplate& recorded() const { return recorded_; }
  // False when a call came where it could not.
  bool in_order() const { return in_order_ && !in_entry_ && line_.empty(); }
  int restarts() const { return restarts_; }

 private:
  RecordedTemplate recorded_;
  std::string line_;
  bool started_ = false;
  bool in_entry_ = false;
  bool in_order_ = true;
  int restarts_ = 0;
};

}  // namespace testing_support

#endif  // TESTS_CONVERSION_RECORDED_TEMPLATE_H_
