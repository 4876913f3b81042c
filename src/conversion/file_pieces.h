// A file read in pieces of a fixed size into one buffer, so that memory does
// not grow with the file, with the hooks through which the caller of a long
// read follows it and stops it from another thread.
#ifndef CONVERSION_FILE_PIECES_H_
#define CONVERSION_FILE_PIECES_H_

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <stop_token>
#include <string>
#include <string_view>

#include "conversion/thread_starter.h"
#include "textops/files.h"

namespace conversion {

// How a read of a file in pieces ended.
enum class ReadResult {
  kRead,        // all of it went to its taker (possibly nothing)
  kStopped,     // the taker refused more
  kReadFailed,  // the file could not be read to its end
  kCancelled    // a stop was requested
};

// How the caller of a long read follows it and stops it from another thread.
struct ReadHooks {
  // Grows by the bytes read (see each reader for how it counts). May be null.
  std::atomic<uint64_t>* bytes_read = nullptr;
  // Checked before every piece.
  std::stop_token stop;
  // Starts the threads that work for the read. A thread that cannot be
  // started leaves its work to those that did, or to the reading thread.
  ThreadStarter start_thread = StartThread;
};

// A file read in pieces into one buffer. The bytes at the end of a piece
// that its reader could not use yet go in front of the next piece.
class FilePieces {
 public:
  static constexpr uint64_t kNoLimit = std::numeric_limits<uint64_t>::max();

  // Reads `file` from where it stands up to `limit` bytes, in pieces of
  // `piece_size` bytes. Each byte read counts `passes` times in the hooks'
  // count. REQUIRES: `piece_size` > 0.
  FilePieces(textops::SequentialFile& file, size_t piece_size, uint64_t limit,
             const ReadHooks& hooks, unsigned passes = 1);

  std::string_view piece() const { return std::string_view(buffer_).substr(begin_, end_ - begin_); }

  // True when the file, or the part of it to be read, ends with this piece.
  bool at_end() const { return at_end_; }

  // The offset in the file of the piece's first byte.
  uint64_t offset() const { return read_ - (end_ - begin_); }

  // Reads the next piece, with the last `keep` bytes of this one in front.
  // Returns false when reading fails or a stop was requested.
  bool Next(size_t keep);

  // Drops the first `count` bytes of the piece.
  void Skip(size_t count) { begin_ += std::min(count, end_ - begin_); }

  // Why Next() returned false: kCancelled or kReadFailed.
  ReadResult Failure() const {
    return cancelled_ ? ReadResult::kCancelled : ReadResult::kReadFailed;
  }

 private:
  textops::SequentialFile& file_;
  const size_t piece_size_;
  std::string buffer_;
  const uint64_t limit_;
  const ReadHooks& hooks_;
  const unsigned passes_;
  uint64_t read_ = 0;
  size_t begin_ = 0;
  size_t end_ = 0;
  bool at_end_ = false;
  bool cancelled_ = false;
};

}  // namespace conversion

#endif  // CONVERSION_FILE_PIECES_H_
