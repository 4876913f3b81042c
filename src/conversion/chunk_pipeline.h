// The chunks of a text in flight: built (chunk_content.h) on worker threads,
// and their content handed on in the order the chunks came.
#ifndef CONVERSION_CHUNK_PIPELINE_H_
#define CONVERSION_CHUNK_PIPELINE_H_

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "conversion/chunk_content.h"
#include "conversion/text_form.h"
#include "conversion/thread_starter.h"

namespace conversion {

// Takes the content elements (template_document.h) of the lines of a text
// file, in order, as XML. Returns false to stop the reading.
using ContentSink = std::function<bool(std::string_view xml)>;

// Chunks in flight, built on worker threads and handed to the sink in the
// order they came. A worker starts when a chunk finds no worker free, so a
// text of one chunk is built on the calling thread alone, and a short one
// starts fewer workers than it may. At most `workers` + 2 chunks are in
// flight. Workers start through `start_thread`: one that cannot be started
// leaves its chunks to those that did, or to the calling thread when none
// did.
class ChunkPipeline {
 public:
  enum class Status { kGoOn, kTextEnded, kSinkStopped, kGuessWrong };

  // REQUIRES: `workers` > 0; `survey` and `sink` outlive the pipeline.
  ChunkPipeline(unsigned workers, const TextSurvey& survey, const ContentSink& sink,
                ThreadStarter start_thread = StartThread);
  ChunkPipeline(const ChunkPipeline&) = delete;
  ChunkPipeline& operator=(const ChunkPipeline&) = delete;

  // Chunks still in flight are dropped.
  ~ChunkPipeline();

  // A chunk to fill and then Submit, empty but with buffers of an earlier one.
  Chunk& NewChunk();

  // Puts the chunk from NewChunk in flight, and hands on the chunks that are
  // done, waiting for the oldest while too many are in flight.
  Status Submit();

  // Hands on the chunks in flight, up to the one that ends the text.
  Status Finish();

 private:
  void StartWorker();
  void Work();
  bool OldestIsDone();
  Status DeliverOldest();
  Status Deliver(const Chunk& chunk);

  const unsigned workers_;
  const size_t most_in_flight_;
  const TextSurvey& survey_;
  const ContentSink& sink_;
  const ThreadStarter start_thread_;
  std::unique_ptr<Chunk> filling_;
  std::vector<std::unique_ptr<Chunk>> delivered_;  // their buffers serve again
  std::string decoded_;                            // for a chunk built on the calling thread
  std::deque<std::unique_ptr<Chunk>> in_flight_;   // oldest first

  std::mutex mutex_;
  std::condition_variable ready_;  // a chunk was queued, or stopping_
  std::condition_variable done_;   // a chunk is done
  std::deque<Chunk*> queue_;       // guarded by mutex_
  size_t idle_ = 0;                // workers waiting for a chunk; guarded by mutex_
  bool stopping_ = false;          // guarded by mutex_
  std::vector<std::jthread> threads_;
};

}  // namespace conversion

#endif  // CONVERSION_CHUNK_PIPELINE_H_
