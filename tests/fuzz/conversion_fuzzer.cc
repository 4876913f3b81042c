// libFuzzer target for the conversion job. Each input is converted as the
// text file "notes.txt", through files held in memory, so that a run tries
// many inputs a second; the property test keeps the real files covered. After
// each input the files must be the input and exactly one template file that
// reads back through expat, or, when the job wrote nothing, the earlier
// template file unchanged: no temporary file. The file must be the Base64 of
// the document built whole in memory, whether the job reads and writes the
// input whole or, for some inputs, also in small pieces on 1, 2 or 8 worker
// threads. For input
// that is UTF-8 the lines must read back exactly.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/base64.h"
#include "conversion/conversion_job.h"
#include "reference_document.h"
#include "support/memory_file_system.h"
#include "template_oracle.h"
#include "textops/codepage.h"
#include "textops/paths.h"

namespace {

constexpr std::string_view kInputFolder = "in";
constexpr std::string_view kRunFolder = "run";

// The files of the whole fuzzing run, and what they must hold.
struct Workspace {
  Workspace() { files.AddFolder(kRunFolder); }
  testing_support::MemoryFileSystem files;
  const std::string input = textops::JoinPath(kInputFolder, "notes.txt");
  const std::string output = textops::JoinPath(kRunFolder, "notes.rux");
  std::map<std::string, std::string> expected_files;
};

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "conversion fault: %s\n", what.c_str());
  std::abort();
}

// The text of `bytes` when the file is UTF-8, with or without a byte-order
// mark; nullopt for anything that the program has to decode.
std::optional<std::u32string> Utf8Text(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    bytes.remove_prefix(3);
  } else if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    return std::nullopt;
  }
  return testing_support::DecodeUtf8(bytes.substr(0, bytes.find('\0')));
}

// Converts the input in pieces of `piece_size` bytes on `workers` threads;
// returns whether the job wrote the template file, and checks its message.
bool Convert(Workspace& workspace, size_t piece_size, unsigned workers) {
  conversion::JobSettings settings;
  settings.files = &workspace.files;
  settings.output_folder = std::string(kRunFolder);
  settings.piece_size = piece_size;
  settings.workers = workers;
  std::string message;
  const bool written = conversion::ConvertTextFile(workspace.input, message, settings);
  const std::string expected_message = written
                                           ? textops::Utf8ToText("文件已保存：") + workspace.output
                                           : textops::Utf8ToText("该txt文件内容为空，或太少。");
  if (message != expected_message) Fail("wrong message: " + message);
  return written;
}

// The worker threads with which the input also goes through the job in small
// pieces, or nullopt when it does not: for one input in 64, with 1, 2 or 8
// workers, picked by its bytes so that a run repeats. In small pieces a
// conversion starts its workers, which costs about ten whole ones (under the
// sanitizers, most of it); so the fuzzer still tries some 6,000 inputs a
// second, and the property test converts every one of its inputs in small
// pieces with 1, 2 and 8 workers.
std::optional<unsigned> SmallPieceWorkers(std::string_view bytes) {
  constexpr unsigned kWorkers[] = {1, 2, 8};
  const size_t hash = std::hash<std::string_view>()(bytes);
  if (hash % 64 != 0) return std::nullopt;
  return kWorkers[hash / 64 % std::size(kWorkers)];
}

// A piece size that cuts an input of `size` bytes into many pieces at varied
// places: a few bytes, and for a longer input about an eighth of it.
size_t SmallPieceSize(size_t size) { return 1 + size % 7 + size / 8; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Workspace workspace;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  workspace.files.AddFile(workspace.input, bytes);
  workspace.expected_files[workspace.input] = bytes;
  const std::string document = testing_support::ReferenceDocument(std::string(bytes), "notes");
  // Whole: the file in one read and one chunk (a quarter piece), built on
  // this thread, the document in one write. (The job's own piece size would
  // make every conversion allocate, and clear, megabytes.)
  const bool written = Convert(workspace, 4 * (std::max(document.size(), size) + 1),
                               /*workers=*/1);
  if (written != !document.empty()) Fail("written or not unlike the document built in memory");

  const std::optional<std::u32string> text = Utf8Text(bytes);
  const std::optional<std::vector<std::string>> expected =
      text ? std::optional(testing_support::ExpectedLines(*text)) : std::nullopt;
  const std::map<std::string, std::string> files = workspace.files.Files();
  if (written) {
    const auto output = files.find(workspace.output);
    if (output == files.end()) Fail("written, but no template file");
    workspace.expected_files[workspace.output] = output->second;
  } else if (expected && !expected->empty()) {
    Fail("no template file for a text with lines");
  }
  if (files != workspace.expected_files) {
    Fail("the files are not the input and the one template file");
  }
  if (!written) return 0;
  const std::string& file = workspace.expected_files[workspace.output];
  if (file != conversion::EncodeBase64(document)) Fail("not the document built in memory");
  if (const std::optional<unsigned> workers = SmallPieceWorkers(bytes);
      workers && (!Convert(workspace, SmallPieceSize(size), *workers) ||
                  workspace.files.Files() != workspace.expected_files)) {
    Fail("another file when read and written in small pieces");
  }

  std::string error;
  const auto content = testing_support::ReadTemplateFile(file, error);
  if (!content) Fail(error);
  if (content->entries.size() != 1) Fail("not one entry");
  const testing_support::TemplateEntry& entry = content->entries[0];
  if (content->template_title != "notes" || entry.title != "notes") Fail("wrong title");
  if (expected && entry.lines != *expected) Fail("the lines do not read back");
  return 0;
}
