// libFuzzer target for the conversion job. Each input is converted as the
// text file "notes.txt"; the run folder must then hold exactly one template
// file that reads back through expat, or, when the job wrote nothing, the
// earlier template file unchanged. The file must be the Base64 of the
// document built whole in memory, also when the job reads and writes in
// pieces of a few bytes. For input that is UTF-8 the lines must read back
// exactly.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "conversion/base64.h"
#include "conversion/conversion_job.h"
#include "reference_document.h"
#include "support/memory_file.h"
#include "support/temp_dir.h"
#include "template_oracle.h"
#include "textops/files.h"

namespace {

// The folders of the whole fuzzing run, and what the run folder must hold.
struct Workspace {
  Workspace() {
    std::filesystem::create_directory(input);
    std::filesystem::create_directory(run);
    textops::SetRunDirectory(run.string());
  }
  testing_support::TempDir temp;
  std::filesystem::path input = temp.path() / "in";
  std::filesystem::path run = temp.path() / "run";
  std::map<std::string, std::string> run_files;
};

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "conversion fault: %s\n", what.c_str());
  std::abort();
}

std::map<std::string, std::string> FilesIn(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    files[entry.path().filename().string()] = testing_support::ReadFile(entry.path());
  }
  return files;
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Workspace workspace;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  testing_support::WriteFile(workspace.input / "notes.txt", bytes);
  std::string message;
  const bool written =
      conversion::ConvertTextFile((workspace.input / "notes.txt").string(), message);

  const std::optional<std::u32string> text = Utf8Text(bytes);
  const std::optional<std::vector<std::string>> expected =
      text ? std::optional(testing_support::ExpectedLines(*text)) : std::nullopt;
  if (written) {
    workspace.run_files["notes.rux"] = testing_support::ReadFile(workspace.run / "notes.rux");
  } else if (expected && !expected->empty()) {
    Fail("no template file for a text with lines");
  }
  if (FilesIn(workspace.run) != workspace.run_files) {
    Fail("the run folder holds other files than the one template file");
  }
  const std::string document = testing_support::ReferenceDocument(std::string(bytes), "notes");
  if (written != !document.empty()) Fail("written or not unlike the document built in memory");
  if (!written) return 0;
  const std::string& file = workspace.run_files["notes.rux"];
  if (file != conversion::EncodeBase64(document)) Fail("not the document built in memory");
  testing_support::MemoryFile input{std::string(bytes)};
  conversion::JobSettings settings;
  settings.piece_size = 1 + size % 7;
  if (!conversion::ConvertOpenedTextFile(&input, "notes.txt", message, settings) ||
      testing_support::ReadFile(workspace.run / "notes.rux") != file) {
    Fail("another file when read and written in pieces of a few bytes");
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
