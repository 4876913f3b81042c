// What a conversion job takes besides its input: where it reads and writes,
// in what pieces, and the hooks through which its caller, on another thread,
// follows it and stops it.
#ifndef CONVERSION_JOB_SETTINGS_H_
#define CONVERSION_JOB_SETTINGS_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <stop_token>
#include <string>

#include "conversion/text_file_content.h"
#include "conversion/thread_starter.h"
#include "textops/files.h"

namespace conversion {

// How far a job has got, in bytes of input read. Every text file is read
// twice (see text_file_content.h), or once with each byte counting twice, so a
// job reads twice the size of its input.
struct JobProgress {
  std::atomic<uint64_t> total{0};  // set once the job knows its input
  std::atomic<uint64_t> done{0};   // grows up to `total`
};

inline constexpr unsigned kMostWorkers = 8;

struct JobSettings {
  textops::FileSystem* files = &textops::LocalFileSystem();
  // Where "<name>.rux" goes: a folder path, without a trailing separator.
  std::string output_folder = textops::RunDirectory();
  size_t piece_size = kTextFilePieceSize;
  // The threads that decode a text file of more than a quarter piece besides
  // the one that reads it; 0 for one per processor, at most kMostWorkers.
  unsigned workers = 0;
  // What a text file without a byte-order mark is; the window always finds
  // out by itself.
  TextEncoding encoding = TextEncoding::kAuto;
  // Not owned; null when nobody follows the job.
  JobProgress* progress = nullptr;
  // A stop request ends the job soon after, as a failure that writes nothing.
  std::stop_token stop;
  // How the job starts its decoding workers, and the console converter its
  // jobs.
  ThreadStarter start_thread = StartThread;
};

}  // namespace conversion

#endif  // CONVERSION_JOB_SETTINGS_H_
