// Base64 (RFC 4648, section 4): encoding without line breaks, and decoding
// as a stream that skips whitespace, so that wrapped text reads too.
#ifndef CONVERSION_BASE64_H_
#define CONVERSION_BASE64_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace conversion {

// The number of Base64 characters for `size` bytes: 4 for every started group of 3.
constexpr size_t EncodedSize(size_t size) { return (size + 2) / 3 * 4; }

// Writes the Base64 text of `bytes` (EncodedSize(bytes.size()) characters, padded) to `out`
// and returns the end of what it wrote. `out` must not overlap `bytes`.
// Pieces whose sizes are multiples of 3 can be encoded one after another into one text.
// Uses AVX2 where the processor has it.
char* EncodeBase64To(std::string_view bytes, char* out);

// Returns `bytes` encoded as padded Base64 with no line breaks: 4 characters
// for every started group of 3 bytes. The empty input gives the empty result.
std::string EncodeBase64(std::string_view bytes);

// Decodes padded Base64 given in pieces cut anywhere. Space, tab, CR and LF
// are skipped wherever they stand. Refused: any other character outside the
// alphabet, "=" where a group cannot end, anything but whitespace after the
// padding, and (at Finish) a last group left unfinished. Uses AVX2 where the
// processor has it. Not thread-safe.
class Base64Decoder {
 public:
  // The room that Decode needs for a piece of `size` characters.
  static constexpr size_t Room(size_t size) { return (size + 3) / 4 * 3; }

  // Decodes `text`, the next piece, to `out` (Room(text.size()) bytes; it must
  // not overlap `text`) and returns the end of what it wrote. Returns nullptr
  // when the text is refused; then every later call fails too.
  char* Decode(std::string_view text, char* out);

  // True when every piece so far was taken and they end with a whole group
  // (or nothing but whitespace).
  bool Finish() const { return !failed_ && pending_count_ == 0; }

 private:
  // Decodes characters from `in` one at a time, up to the end of the group
  // under way or of a run of whitespace between groups, and moves `in` past
  // them. Returns the end of what it wrote.
  char* DecodeGroup(const char*& in, const char* end, char* out);

  uint32_t pending_ = 0;  // the 6-bit values of the unfinished group
  int pending_count_ = 0;
  int padding_ = 0;      // the "=" of the unfinished group
  bool padded_ = false;  // the last group has ended with padding
  bool failed_ = false;
};

}  // namespace conversion

#endif  // CONVERSION_BASE64_H_
