#include "conversion/chunk_pipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "conversion/template_document.h"
#include "conversion/text_form.h"

namespace conversion {
namespace {

// Chunks of UTF-8 lines that end at CR LF, a long one to escape before
// every three short ones, so that workers finish them out of order.
std::vector<std::string> ChunksOfLines(std::vector<std::string>& lines) {
  std::vector<std::string> chunks;
  for (size_t i = 0; i < 40; ++i) {
    std::string line = std::to_string(i);
    line.append(i % 4 == 0 ? 100'000 : 10, '&');
    lines.push_back(line);
    chunks.push_back(line.append("\r\n"));
  }
  return chunks;
}

// Submits `chunks`, the last one ending the text, and finishes.
ChunkPipeline::Status SubmitAll(ChunkPipeline& pipeline, const std::vector<std::string>& chunks) {
  for (size_t i = 0; i < chunks.size(); ++i) {
    Chunk& chunk = pipeline.NewChunk();
    chunk.bytes = chunks[i];
    chunk.text_ends = i + 1 == chunks.size();
    if (const ChunkPipeline::Status status = pipeline.Submit();
        status != ChunkPipeline::Status::kGoOn) {
      return status;
    }
  }
  return pipeline.Finish();
}

const TextSurvey kCrLfUtf8{.form = TextForm::kUtf8, .has_text = true, .cr_lf = true};

TEST(ChunkPipelineTest, HandsOnTheContentOfTheChunksInOrderOnAnyNumberOfWorkers) {
  std::vector<std::string> lines;
  const std::vector<std::string> chunks = ChunksOfLines(lines);
  std::string expected;
  for (const std::string& line : lines) AppendContentLine(expected, line);
  for (unsigned workers : {1, 2, 8}) {
    std::string xml;
    const ContentSink sink = [&xml](std::string_view part) {
      xml.append(part);
      return true;
    };
    ChunkPipeline pipeline(workers, kCrLfUtf8, sink);
    EXPECT_EQ(SubmitAll(pipeline, chunks), ChunkPipeline::Status::kTextEnded) << workers;
    EXPECT_TRUE(xml == expected) << workers;  // not printed: megabytes
  }
}

TEST(ChunkPipelineTest, ASinkThatRefusesStopsTheHandingOn) {
  std::vector<std::string> lines;
  const std::vector<std::string> chunks = ChunksOfLines(lines);
  for (unsigned workers : {1, 2, 8}) {
    int parts = 0;
    const ContentSink sink = [&parts](std::string_view) { return ++parts < 2; };
    ChunkPipeline pipeline(workers, kCrLfUtf8, sink);
    EXPECT_EQ(SubmitAll(pipeline, chunks), ChunkPipeline::Status::kSinkStopped) << workers;
    EXPECT_EQ(parts, 2) << workers;
  }
}

// Workers that the system will not start: the content is the same, built by
// the worker that did start, or on the calling thread when none did.
TEST(ChunkPipelineTest, WorkersThatCannotStartLeaveTheContentAsItIs) {
  std::vector<std::string> lines;
  const std::vector<std::string> chunks = ChunksOfLines(lines);
  std::string expected;
  for (const std::string& line : lines) AppendContentLine(expected, line);
  for (const int startable : {0, 1}) {
    std::atomic<int> starts = 0;
    const ThreadStarter start_some = [&](std::function<void()> work) {
      return starts++ < startable ? std::jthread(std::move(work)) : std::jthread();
    };
    std::string xml;
    const ContentSink sink = [&xml](std::string_view part) {
      xml.append(part);
      return true;
    };
    ChunkPipeline pipeline(/*workers=*/4, kCrLfUtf8, sink, start_some);
    EXPECT_EQ(SubmitAll(pipeline, chunks), ChunkPipeline::Status::kTextEnded) << startable;
    EXPECT_TRUE(xml == expected) << startable;
    EXPECT_GT(starts, startable) << "no start failed";
  }
}

}  // namespace
}  // namespace conversion
