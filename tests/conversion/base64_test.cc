#include "conversion/base64.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>

#include "conversion/base64_internal.h"

namespace conversion {
namespace {

using namespace std::string_literals;

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// The bytes whose Base64 text is kAlphabet (from `base64 -d`).
constexpr char kAlphabetBytes[] =
    "\x00\x10\x83\x10\x51\x87\x20\x92\x8B\x30\xD3\x8F\x41\x14\x93\x51"
    "\x55\x97\x61\x96\x9B\x71\xD7\x9F\x82\x18\xA3\x92\x59\xA7\xA2\x9A"
    "\xAB\xB2\xDB\xAF\xC3\x1C\xB3\xD3\x5D\xB7\xE3\x9E\xBB\xF3\xDF\xBF";

std::string AllByteValues() {
  std::string bytes(256, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i);
  return bytes;
}

struct Vector {
  std::string bytes, encoded;
};
// RFC 4648, section 10, and bytes that use the last alphabet characters; then
// texts long enough for the vectorised steps (expected texts from `base64 -w0`).
const Vector kVectors[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
    {"\xFB\xFF\xBF", "+/+/"},
    {"\0\0\0"s, "AAAA"},
    {"\xFF"s, "/w=="},
    {std::string(kAlphabetBytes, 48) + std::string(kAlphabetBytes, 48),
     std::string(kAlphabet) + kAlphabet},
    {AllByteValues(),
     "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7PD0+P0BB"
     "QkNERUZHSElKS0xNTk9QUVJTVFVWV1hZWltcXV5fYGFiY2RlZmdoaWprbG1ub3BxcnN0dXZ3eHl6e3x9fn+AgYKD"
     "hIWGh4iJiouMjY6PkJGSk5SVlpeYmZqbnJ2en6ChoqOkpaanqKmqq6ytrq+wsbKztLW2t7i5uru8vb6/wMHCw8TF"
     "xsfIycrLzM3Oz9DR0tPU1dbX2Nna29zd3t/g4eLj5OXm5+jp6uvs7e7v8PHy8/T19vf4+fr7/P3+/w=="},
};

TEST(EncodeBase64Test, Rfc4648Vectors) {
  for (const Vector& v : kVectors) {
    EXPECT_EQ(EncodeBase64(v.bytes), v.encoded) << v.bytes;
  }
}

TEST(EncodeBase64Test, HasNoLineBreaksAtAnyLength) {
  const std::string encoded = EncodeBase64(std::string(1000, '\xA5'));
  EXPECT_EQ(encoded.size(), 1336u);  // 4 * ceil(1000 / 3)
  EXPECT_EQ(encoded.find_first_of("\r\n"), std::string::npos);
}

using EncodeFunction = char* (*)(std::string_view, char*);

std::string RandomBytes(size_t size) {
  std::mt19937 random(static_cast<unsigned>(size));
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

// Encodes `bytes` placed `offset` bytes into a buffer that ends with them, to
// `offset` bytes into a buffer that ends where the text should, so that
// AddressSanitizer sees any access past either.
std::string EncodeAtOffset(EncodeFunction encode, std::string_view bytes, size_t offset) {
  const auto in = std::make_unique_for_overwrite<char[]>(offset + bytes.size());
  std::copy(bytes.begin(), bytes.end(), in.get() + offset);
  const size_t size = EncodedSize(bytes.size());
  const auto out = std::make_unique_for_overwrite<char[]>(offset + size);
  const char* end = encode({in.get() + offset, bytes.size()}, out.get() + offset);
  EXPECT_EQ(end - out.get(), static_cast<ptrdiff_t>(offset + size)) << bytes.size();
  return std::string(out.get() + offset, size);
}

// The encoders behind EncodeBase64To and EncodeBase64To itself, each run by
// the tests below.
struct Encoder {
  const char* name;
  EncodeFunction encode;
  bool (*runs_here)();
};
void PrintTo(const Encoder& encoder, std::ostream* out) { *out << encoder.name; }

class EncoderTest : public testing::TestWithParam<Encoder> {
 protected:
  void SetUp() override {
    if (!GetParam().runs_here()) GTEST_SKIP() << "This processor lacks AVX2.";
  }
  std::string Encode(std::string_view bytes) const {
    return EncodeAtOffset(GetParam().encode, bytes, 0);
  }
};

TEST_P(EncoderTest, Rfc4648Vectors) {
  for (const Vector& v : kVectors) EXPECT_EQ(Encode(v.bytes), v.encoded);
}

TEST_P(EncoderTest, PiecesOfWholeGroupsMakeTheWholeText) {
  const std::string bytes = RandomBytes(1000);
  std::string text(EncodedSize(bytes.size()), '\0');
  char* out = text.data();
  size_t start = 0;
  for (size_t size : {0, 3, 24, 27, 30, 48, 99, 300}) {
    out = GetParam().encode(std::string_view(bytes).substr(start, size), out);
    start += size;
  }
  out = GetParam().encode(std::string_view(bytes).substr(start), out);
  EXPECT_EQ(out, text.data() + text.size());
  EXPECT_EQ(text, EncodeBase64(bytes));
}

INSTANTIATE_TEST_SUITE_P(, EncoderTest,
                         testing::Values(Encoder{.name = "Scalar",
                                                 .encode = internal::EncodeBase64Scalar,
                                                 .runs_here = [] { return true; }},
                                         Encoder{.name = "Avx2",
                                                 .encode = internal::EncodeBase64Avx2,
                                                 .runs_here = internal::CpuHasAvx2},
                                         Encoder{.name = "Chosen",
                                                 .encode = EncodeBase64To,
                                                 .runs_here = [] { return true; }}),
                         [](const testing::TestParamInfo<Encoder>& info) {
                           return std::string(info.param.name);
                         });

// Every length up to and past several vectorised steps, with the input and the
// text at every offset within a word, and long inputs.
TEST(EncodeBase64Avx2Test, MatchesScalarAtEveryLengthAndOffset) {
  if (!internal::CpuHasAvx2()) GTEST_SKIP() << "This processor lacks AVX2.";
  const std::string bytes = RandomBytes(300);
  for (size_t size = 0; size <= bytes.size(); ++size) {
    const std::string_view piece = std::string_view(bytes).substr(0, size);
    const std::string expected = EncodeAtOffset(internal::EncodeBase64Scalar, piece, 0);
    for (size_t offset = 0; offset < 8; ++offset) {
      ASSERT_EQ(EncodeAtOffset(internal::EncodeBase64Avx2, piece, offset), expected)
          << "size " << size << ", offset " << offset;
    }
  }
  for (size_t size : {1 << 20, (1 << 20) + 1, (1 << 20) + 2, 3 << 20}) {
    const std::string long_bytes = RandomBytes(size);
    // Compared as a whole: a failure prints the size, not megabytes of text.
    EXPECT_TRUE(EncodeAtOffset(internal::EncodeBase64Avx2, long_bytes, 1) ==
                EncodeAtOffset(internal::EncodeBase64Scalar, long_bytes, 0))
        << size;
  }
}

// Decodes `text` in pieces of `piece_size` characters (all at once for 0);
// nullopt when the decoder refuses it.
std::optional<std::string> Decode(std::string_view text, size_t piece_size = 0) {
  if (piece_size == 0) piece_size = std::max<size_t>(text.size(), 1);
  Base64Decoder decoder;
  std::string bytes;
  for (size_t start = 0; start < text.size(); start += piece_size) {
    const std::string_view piece = text.substr(start, piece_size);
    // A buffer of exactly the room promised, so that AddressSanitizer sees
    // any write past it.
    const auto out = std::make_unique_for_overwrite<char[]>(Base64Decoder::Room(piece.size()));
    const char* end = decoder.Decode(piece, out.get());
    if (end == nullptr) return std::nullopt;
    bytes.append(static_cast<const char*>(out.get()), end);
  }
  if (!decoder.Finish()) return std::nullopt;
  return bytes;
}

// `text` with CR LF after every 76 characters, as mail and `base64` wrap it.
std::string Wrapped(std::string_view text) {
  std::string wrapped;
  for (size_t start = 0; start < text.size(); start += 76) {
    wrapped.append(text.substr(start, 76)).append("\r\n");
  }
  return wrapped;
}

TEST(Base64DecoderTest, ReadsWhatTheEncoderWritesWrappedOrNotInAnyPieces) {
  for (const Vector& v : kVectors) {
    for (const std::string& text :
         {v.encoded, Wrapped(v.encoded), " \t" + v.encoded + "\n\n", Wrapped(Wrapped(v.encoded))}) {
      for (size_t piece_size : {0, 1, 2, 3, 5, 7, 33, 77}) {
        EXPECT_EQ(Decode(text, piece_size), v.bytes) << text << " in pieces of " << piece_size;
      }
    }
  }
  const std::string bytes = RandomBytes(100'000);
  EXPECT_TRUE(Decode(EncodeBase64(bytes), 4099) == bytes);
  EXPECT_TRUE(Decode(Wrapped(EncodeBase64(bytes)), 1000) == bytes);
  // Whitespace inside a group, and in runs.
  EXPECT_EQ(Decode("Z m\r\n9 v\tY\n\n\nmFy"), "foobar");
  EXPECT_EQ(Decode("Zm8\n="), "fo");
  EXPECT_EQ(Decode("Zg=\r\n=  "), "f");
  // Bits past the last byte need not be zero (RFC 4648, 3.5: a decoder may
  // refuse them; `base64 -d` does not).
  EXPECT_EQ(Decode("Zh=="), "f");
}

TEST(Base64DecoderTest, RefusesWhatIsNotBase64) {
  const std::string_view kRefused[] = {
      "Z",        "Zg",     "Zg=",      "Zm9vY",         // not whole groups
      "=Zg=",     "Z===",   "====",     "Zg=a",          // "=" where a group cannot end
      "Zg==Zm8=", "Zg==x",  "Zm8==",    "Zg== =",        // data after the padding
      "Zm9v!",    "Zm9v-_", "Zm\x009v", "Zm9\xC3\xA9v",  // outside the alphabet
      "Zm9v\v",   "Zm9v\f",
  };
  for (const std::string_view text : kRefused) {
    for (size_t piece_size : {0, 1, 3}) {
      EXPECT_EQ(Decode(text, piece_size), std::nullopt)
          << testing::PrintToString(text) << " in pieces of " << piece_size;
    }
  }
  // A refused piece stays refused, whatever follows.
  Base64Decoder decoder;
  char out[6];
  EXPECT_EQ(decoder.Decode("Zm9v*", out), nullptr);
  EXPECT_EQ(decoder.Decode("Zm9v", out), nullptr);
  EXPECT_FALSE(decoder.Finish());
}

// The fast steps decode as far as whole steps of alphabet characters go, and
// stop before a step that holds anything else: their bytes encode back to the
// characters that they passed.
TEST(Base64DecoderTest, FastStepsStopBeforeAStepWithAnotherCharacter) {
  using DecodeBlocks = void (*)(const char*&, const char*, char*&);
  const struct {
    const char* name;
    DecodeBlocks decode;
    size_t step;
    bool (*runs_here)();
  } kFastSteps[] = {
      {"scalar", internal::DecodeBase64BlocksScalar, 4, [] { return true; }},
      {"avx2", internal::DecodeBase64BlocksAvx2, 32, internal::CpuHasAvx2},
  };
  const std::string text = EncodeBase64(RandomBytes(3000));  // 4000 characters, no padding
  std::mt19937 random(7);
  for (const auto& fast : kFastSteps) {
    if (!fast.runs_here()) continue;
    for (const char other :
         {'=', '\n', ' ', '-', '\0', '\x80', '\xFF', '.', ':', '@', '[', '`', '{'}) {
      for (int round = 0; round < 50; ++round) {
        std::string input = text.substr(0, random() % text.size());
        const size_t other_at = input.size() - (input.empty() ? 0 : random() % input.size() / 4);
        if (other_at < input.size()) input[other_at] = other;
        std::string out(Base64Decoder::Room(input.size()), '\0');
        const char* in = input.data();
        char* out_end = out.data();
        fast.decode(in, input.data() + input.size(), out_end);
        const size_t passed = static_cast<size_t>(in - input.data());
        ASSERT_EQ(passed % fast.step, 0u) << fast.name;
        ASSERT_LE(passed, other_at) << fast.name;
        ASSERT_GT(passed + fast.step, std::min(other_at, input.size() / fast.step * fast.step))
            << fast.name << " stopped early before " << other_at;
        ASSERT_EQ(EncodeBase64({out.data(), static_cast<size_t>(out_end - out.data())}),
                  input.substr(0, passed))
            << fast.name;
      }
    }
  }
}

}  // namespace
}  // namespace conversion
