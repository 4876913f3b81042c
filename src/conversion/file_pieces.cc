#include "conversion/file_pieces.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace conversion {
namespace {

// Room in front of each piece for the bytes at the end of the one before
// that its reader hands on: the start of a character that the next bytes
// complete, at most 3 bytes with every decoder of the program.
constexpr size_t kMostCarried = 64;

}  // namespace

FilePieces::FilePieces(textops::SequentialFile& file, size_t piece_size, uint64_t limit,
                       const ReadHooks& hooks, unsigned passes)
    : file_(file),
      piece_size_(piece_size),
      buffer_(piece_size + kMostCarried, '\0'),
      limit_(limit),
      hooks_(hooks),
      passes_(passes) {}

bool FilePieces::Next(size_t keep) {
  if (hooks_.stop.stop_requested()) {
    cancelled_ = true;
    return false;
  }
  std::memmove(buffer_.data(), buffer_.data() + end_ - keep, keep);
  // Only a reader that hands on more than a character makes room here.
  if (buffer_.size() - keep < piece_size_) buffer_.resize(keep + piece_size_);
  const size_t want = static_cast<size_t>(std::min<uint64_t>(piece_size_, limit_ - read_));
  const std::optional<size_t> got = want == 0 ? 0 : file_.Read(buffer_.data() + keep, want);
  if (!got) return false;
  read_ += *got;
  if (hooks_.bytes_read != nullptr) {
    hooks_.bytes_read->fetch_add(*got * passes_, std::memory_order_relaxed);
  }
  at_end_ = *got < want || read_ == limit_;
  begin_ = 0;
  end_ = keep + *got;
  return true;
}

}  // namespace conversion
