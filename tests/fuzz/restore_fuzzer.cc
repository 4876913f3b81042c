// libFuzzer target for the template reader: each input is read as a template
// file as it stands, and as the document of a template file (its Base64), in
// memory. Every reading must end as read or as refused with a reason, never
// otherwise; a reading tells its calls in order; and a document reads the
// same whole and in small pieces. Last, the input is converted as the text
// file "notes.txt", and the template file, restored and converted again,
// must come back byte for byte.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "conversion/base64.h"
#include "conversion/conversion_job.h"
#include "conversion/restore_job.h"
#include "conversion/template_reader.h"
#include "recorded_template.h"
#include "support/memory_file.h"
#include "support/memory_file_system.h"
#include "textops/codepage.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "restore fault: %s\n", what.c_str());
  std::abort();
}

struct Reading {
  conversion::TemplateReadResult result;
  testing_support::RecordedTemplate recorded;
  std::string reason;
};

Reading Read(const std::string& file, size_t piece_size) {
  testing_support::MemoryFile input(file);
  testing_support::TemplateRecorder recorder;
  Reading reading;
  reading.result = conversion::ReadTemplateFile(input, recorder, reading.reason, piece_size);
  switch (reading.result) {
    case conversion::TemplateReadResult::kRead:
      if (!recorder.in_order()) Fail("calls out of order");
      break;
    case conversion::TemplateReadResult::kRefused:
      if (reading.reason.empty()) Fail("refused without a reason");
      break;
    default:
      Fail("neither read nor refused");
  }
  reading.recorded = recorder.recorded();
  return reading;
}

// Converts `bytes` as "in/notes.txt" into "out", restores "out/notes.rux"
// into "back", and converts "back/notes.txt" into "again", all in one piece
// on this thread (the job's own pieces would make every conversion allocate
// megabytes): "again/notes.rux" must be "out/notes.rux".
void ExpectTheWayBack(const std::string& bytes) {
  testing_support::MemoryFileSystem files;
  files.AddFile("in/notes.txt", bytes);
  for (const char* folder : {"out", "back", "again"}) files.AddFolder(folder);
  conversion::JobSettings settings;
  settings.files = &files;
  settings.piece_size = 4 * (2 * bytes.size() + 200);
  settings.workers = 1;
  std::string message;
  settings.output_folder = "out";
  if (!conversion::ConvertTextFile("in/notes.txt", message, settings)) return;
  settings.output_folder = "back";
  if (!conversion::RestoreTemplateFile("out/notes.rux", message, settings)) {
    Fail("a template file written does not restore: " + textops::TextToUtf8(message));
  }
  settings.output_folder = "again";
  if (!conversion::ConvertTextFile("back/notes.txt", message, settings) ||
      files.Files().at("again/notes.rux") != files.Files().at("out/notes.rux")) {
    Fail("restored and converted again, another template file");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // Whole, each in one piece (the reader's own pieces would make every
  // reading allocate, and poison, megabytes), and in small pieces.
  Read(bytes, size + 1);
  const std::string file = conversion::EncodeBase64(bytes);
  const Reading whole = Read(file, file.size() + 1);
  const Reading piecewise = Read(file, 1 + size % 13);
  if (piecewise.result != whole.result || piecewise.reason != whole.reason ||
      !(piecewise.recorded == whole.recorded)) {
    Fail("another reading in small pieces");
  }
  ExpectTheWayBack(bytes);
  return 0;
}
