// A template file written as a stream: the template document comes in
// parts, built with template_document.h, which go into the file as Base64 as
// they come (small ones gathered first), so that memory does not grow with
// the document. The writes of a large document, from its fifth
// piece on, run on a second thread, while the next piece is read and built.
#ifndef CONVERSION_TEMPLATE_FILE_H_
#define CONVERSION_TEMPLATE_FILE_H_

#include <array>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

#include "textops/files.h"

namespace conversion {

class TemplateFileWriter {
 public:
  // Writes into `file`, encoding the document in pieces of about
  // `piece_size` bytes. REQUIRES: `file` is not null, `piece_size` > 0.
  TemplateFileWriter(std::unique_ptr<textops::FileReplacement> file, size_t piece_size);
  TemplateFileWriter(const TemplateFileWriter&) = delete;
  TemplateFileWriter& operator=(const TemplateFileWriter&) = delete;
  // Ends the writing thread; a file not committed is abandoned.
  ~TemplateFileWriter();

  // The document bytes not written yet. Append the small pieces of the
  // document here, in order with the parts given to AppendXml, which writes
  // them along with its own.
  std::string& document() { return document_; }

  // Appends `xml`, a part of the document, and writes what fills whole
  // groups of 3 bytes once the buffer holds a quarter piece or more; a large
  // part is encoded in place. Returns false when a write fails.
  bool AppendXml(std::string_view xml);

  // Writes the rest of the document, flushes it and, unless a stop has been
  // requested through `stop` by then, puts the file in place (see
  // textops::FileReplacement::Commit). Returns false when anything fails or
  // the stop came first; the file is then abandoned.
  bool Commit(const std::stop_token& stop);

 private:
  // Encodes and writes `bytes` and then `more_bytes` as one piece, on the
  // writing thread when `in_background` and the thread can be had.
  // REQUIRES: the size of `bytes` is a multiple of 3 unless `more_bytes` is
  // empty.
  bool Write(std::string_view bytes, std::string_view more_bytes, bool in_background);

  // Hands `encoded` to the writing thread, which it starts first when there
  // is none. Returns false when no thread can be started.
  bool HandOver(std::string_view encoded);

  // Writes what the writing thread is handed until it is told to stop.
  void WriteHandedOver();

  // Waits until at most `most_in_flight` pieces handed over are not yet
  // written; returns whether every write so far succeeded.
  bool WaitForWrites(size_t most_in_flight);

  std::unique_ptr<textops::FileReplacement> file_;
  const size_t piece_size_;
  std::string document_;
  // Base64 is encoded into one buffer while the others are being written:
  // more than one waiting, so that a write that stops to flush the file
  // (see textops::FileReplacement::Append) does not stop the building.
  static constexpr size_t kBuffers = 4;
  std::array<std::string, kBuffers> encoded_;
  size_t next_encoded_ = 0;
  // The pieces written on this thread before the writing thread starts.
  static constexpr size_t kPiecesBeforeThread = 4;
  size_t pieces_written_ = 0;

  // The writing thread, started with the piece after the first
  // kPiecesBeforeThread of a document and ended by the destructor. Piece number n handed over
  // waits in pieces_[n % kBuffers]; the thread writes them in order.
  std::thread writer_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::array<std::string_view, kBuffers> pieces_;  // guarded by mutex_
  size_t handed_over_ = 0;                         // guarded by mutex_
  size_t written_ = 0;                             // guarded by mutex_
  bool write_failed_ = false;                      // guarded by mutex_
  bool stopping_ = false;                          // guarded by mutex_
};

}  // namespace conversion

#endif  // CONVERSION_TEMPLATE_FILE_H_
