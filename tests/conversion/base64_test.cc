#include "conversion/base64.h"

#include <gtest/gtest.h>

namespace conversion {
namespace {

using namespace std::string_literals;

TEST(EncodeBase64Test, Rfc4648Vectors) {
  // RFC 4648, section 10, and bytes that use the last alphabet characters.
  struct Case {
    std::string bytes, encoded;
  };
  const Case cases[] = {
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
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeBase64(c.bytes), c.encoded) << c.bytes;
    std::string in_place = c.bytes;
    EncodeBase64InPlace(in_place);
    EXPECT_EQ(in_place, c.encoded) << c.bytes;
  }
}

TEST(EncodeBase64Test, InPlaceGivesTheSameTextInTheSameBuffer) {
  for (size_t size : {3000, 3001, 3002}) {
    std::string bytes;
    bytes.reserve((size + 2) / 3 * 4);
    for (size_t i = 0; i < size; ++i) bytes.push_back(static_cast<char>(i * 7 + i / 256));
    const std::string expected = EncodeBase64(bytes);
    const char* buffer = bytes.data();
    EncodeBase64InPlace(bytes);
    EXPECT_EQ(bytes, expected) << size;
    EXPECT_EQ(bytes.data(), buffer) << size;
  }
}

TEST(EncodeBase64Test, HasNoLineBreaksAtAnyLength) {
  const std::string encoded = EncodeBase64(std::string(1000, '\xA5'));
  EXPECT_EQ(encoded.size(), 1336u);  // 4 * ceil(1000 / 3)
  EXPECT_EQ(encoded.find_first_of("\r\n"), std::string::npos);
}

}  // namespace
}  // namespace conversion
