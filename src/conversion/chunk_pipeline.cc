/*
 * Builds a text's chunks on worker threads and hands their content to the sink oldest first. The
 * caller fills a chunk from NewChunk, puts it in flight with Submit, and ends with Finish. The
 * calling thread alone owns filling_, in_flight_ and delivered_; workers reach chunks only as
 * pointers through queue_. mutex_ guards queue_, idle_, stopping_ and each chunk's done flag.
 * ready_ wakes workers for a queued chunk or a stop, and done_ wakes the caller waiting on the
 * oldest chunk. Delivered chunks are reused by NewChunk.
 */
#include "conversion/chunk_pipeline.h"

#include <utility>

namespace conversion {

ChunkPipeline::ChunkPipeline(unsigned workers, const TextSurvey& survey, const ContentSink& sink,
                             ThreadStarter start_thread)
    : workers_(workers),
      most_in_flight_(workers + 2),
      survey_(survey),
      sink_(sink),
      start_thread_(std::move(start_thread)) {}

ChunkPipeline::~ChunkPipeline() {
  {
    // stopping_ is set under the lock so that a worker's wait predicate cannot miss it between its
    // check and its sleep.
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  // Joining here, in the body, lets a worker still building a chunk finish before the chunks in
  // in_flight_ are destroyed with the members.
  threads_.clear();  // joins them
}

Chunk& ChunkPipeline::NewChunk() {
  // The last chunk delivered is reused, keeping its buffers' capacity; a new chunk is made only
  // when none is waiting.
  if (!filling_ && !delivered_.empty()) {
    filling_ = std::move(delivered_.back());
    delivered_.pop_back();
  }
  if (!filling_) filling_ = std::make_unique<Chunk>();
  Chunk& chunk = *filling_;
  chunk.bytes.clear();
  chunk.decoded = chunk.line_open = chunk.text_ends = chunk.guess_wrong = chunk.done = false;
  return chunk;
}

ChunkPipeline::Status ChunkPipeline::Submit() {
  // With nothing in flight, a chunk that ends the text is built here and delivered at once, with
  // no queue and no worker; filling_ stays set for the next NewChunk.
  if (in_flight_.empty() && filling_->text_ends) {
    BuildChunkContent(*filling_, survey_, decoded_);
    return Deliver(*filling_);
  }
  bool all_busy = false;
  {
    const std::lock_guard lock(mutex_);
    queue_.push_back(filling_.get());
    // A worker is missing when fewer wait than chunks are queued: with 1 idle and 2 queued, one
    // more is started.
    all_busy = idle_ < queue_.size();
  }
  ready_.notify_one();
  // A worker more, up to their number, when none is free for the chunk.
  if (all_busy && threads_.size() < workers_) StartWorker();
  in_flight_.push_back(std::move(filling_));
  // With 2 workers at most 4 chunks are in flight, so the 4th submission waits for the oldest. A
  // status other than kGoOn returns at once and leaves the rest in flight.
  while (!in_flight_.empty() && (in_flight_.size() >= most_in_flight_ || OldestIsDone())) {
    if (const Status status = DeliverOldest(); status != Status::kGoOn) return status;
  }
  return Status::kGoOn;
}

ChunkPipeline::Status ChunkPipeline::Finish() {
  while (!in_flight_.empty()) {
    if (const Status status = DeliverOldest(); status != Status::kGoOn) return status;
  }
  return Status::kGoOn;
}

void ChunkPipeline::StartWorker() {
  if (std::jthread worker = start_thread_([this] { Work(); }); worker.joinable()) {
    threads_.push_back(std::move(worker));
    return;
  }
  // A failed start with workers already running leaves the chunk in the queue for them.
  if (!threads_.empty()) return;
  // Not even one worker: the chunk just queued is built here.
  Chunk* chunk = nullptr;
  {
    const std::lock_guard lock(mutex_);
    chunk = queue_.front();
    queue_.pop_front();
  }
  BuildChunkContent(*chunk, survey_, decoded_);
  // No worker thread exists here, so the flag is set without the lock.
  chunk->done = true;
}

void ChunkPipeline::Work() {
  std::string decoded;
  std::unique_lock lock(mutex_);
  for (;;) {
    // idle_ counts a worker only while it waits, which is what Submit compares with the queue's
    // length.
    ++idle_;
    ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    --idle_;
    if (stopping_) return;
    Chunk* chunk = queue_.front();
    queue_.pop_front();
    lock.unlock();
    // Built outside the lock, so the caller can queue and deliver meanwhile; each worker has its
    // own scratch string.
    BuildChunkContent(*chunk, survey_, decoded);
    lock.lock();
    chunk->done = true;
    done_.notify_all();
  }
}

bool ChunkPipeline::OldestIsDone() {
  const std::lock_guard lock(mutex_);
  // done is read under the lock because workers write it under the lock.
  return in_flight_.front()->done;
}

ChunkPipeline::Status ChunkPipeline::DeliverOldest() {
  {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return in_flight_.front()->done; });
  }
  delivered_.push_back(std::move(in_flight_.front()));
  in_flight_.pop_front();
  return Deliver(*delivered_.back());
}

ChunkPipeline::Status ChunkPipeline::Deliver(const Chunk& chunk) {
  // A chunk whose guess was wrong sends nothing to the sink; an empty chunk makes no sink call.
  if (chunk.guess_wrong) return Status::kGuessWrong;
  if (!chunk.xml.empty() && !sink_(chunk.xml)) return Status::kSinkStopped;
  return chunk.text_ends ? Status::kTextEnded : Status::kGoOn;
}

}  // namespace conversion
