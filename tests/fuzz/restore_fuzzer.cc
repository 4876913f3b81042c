// libFuzzer target for the template reader: each input is read as a template
// file as it stands, and as the document of a template file (its Base64), in
// memory. Every reading must end as read or as refused with a reason, never
// otherwise; a reading tells its calls in order; and a document reads the
// same whole and in small pieces.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "conversion/base64.h"
#include "conversion/template_reader.h"
#include "recorded_template.h"
#include "support/memory_file.h"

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
  return 0;
}
