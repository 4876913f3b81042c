#include "conversion/template_file.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "conversion/base64.h"

namespace conversion {

TemplateFileWriter::TemplateFileWriter(std::unique_ptr<textops::FileReplacement> file,
                                       size_t piece_size)
    : file_(std::move(file)), piece_size_(piece_size) {
  // Room for what AppendXml gathers: less than a quarter piece, and the
  // group of 3 bytes it fills.
  document_.reserve(piece_size_ / 4 + 64);
}

TemplateFileWriter::~TemplateFileWriter() {
  if (!writer_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  writer_.join();
}

bool TemplateFileWriter::WaitForWrites(size_t most_in_flight) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return handed_over_ - written_ <= most_in_flight; });
  return !write_failed_;
}

bool TemplateFileWriter::HandOver(std::string_view encoded) {
  if (!writer_.joinable()) {
    try {
      writer_ = std::thread(&TemplateFileWriter::WriteHandedOver, this);
    } catch (const std::system_error&) {
      return false;
    }
  }
  {
    const std::lock_guard lock(mutex_);
    pieces_[handed_over_ % kBuffers] = encoded;
    ++handed_over_;
  }
  changed_.notify_all();
  return true;
}

void TemplateFileWriter::WriteHandedOver() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || written_ != handed_over_; });
    if (stopping_) return;  // pieces still waiting belong to an abandoned file
    const std::string_view piece = pieces_[written_ % kBuffers];
    lock.unlock();
    const bool written = file_->Append(piece);
    lock.lock();
    write_failed_ = write_failed_ || !written;
    ++written_;
    changed_.notify_all();
  }
}

bool TemplateFileWriter::Write(std::string_view bytes, std::string_view more_bytes,
                               bool in_background) {
  // The buffer to encode into is free once no more than the other buffers
  // are being written.
  if (!WaitForWrites(kBuffers - 1)) return false;
  std::string& encoded = encoded_[next_encoded_];
  next_encoded_ = (next_encoded_ + 1) % kBuffers;
  const size_t encoded_size = EncodedSize(bytes.size() + more_bytes.size());
  if (encoded.size() < encoded_size) encoded.resize(encoded_size);
  EncodeBase64To(bytes, encoded.data());
  EncodeBase64To(more_bytes, encoded.data() + EncodedSize(bytes.size()));
  const std::string_view piece = std::string_view(encoded).substr(0, encoded_size);
  // A short document is written without a second thread, which would cost
  // more to start than it saves.
  if (in_background && ++pieces_written_ > kPiecesBeforeThread && HandOver(piece)) return true;
  // Also when no thread can be had: after the pieces handed over, here.
  return WaitForWrites(0) && file_->Append(piece);
}

bool TemplateFileWriter::AppendXml(std::string_view xml) {
  // Small parts gather in the buffer; from a quarter piece on, they are
  // encoded from where they lie rather than copied.
  if (document_.size() + xml.size() < piece_size_ / 4) {
    document_.append(xml);
    return true;
  }
  // The document so far, filled up to a whole group of 3 bytes, then the
  // groups of `xml`, as one piece; the rest waits in the buffer.
  const size_t fill = std::min(xml.size(), (3 - document_.size() % 3) % 3);
  document_.append(xml.substr(0, fill));
  xml.remove_prefix(fill);
  if (xml.empty()) return true;  // the group may still be short
  const size_t whole = xml.size() / 3 * 3;
  if (!Write(document_, xml.substr(0, whole), /*in_background=*/true)) return false;
  document_.assign(xml.substr(whole));
  return true;
}

bool TemplateFileWriter::Commit(const std::stop_token& stop) {
  // Nothing is left to overlap with the last piece. The flush can take
  // seconds (a slow USB stick): a stop requested meanwhile still counts.
  return Write(document_, {}, /*in_background=*/false) && file_->Flush() &&
         !stop.stop_requested() && file_->Commit();
}

}  // namespace conversion
