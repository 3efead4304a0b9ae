// The fuzz targets' input reader: the same input always reads the same way, and
// nothing reads past its end.
#include "fuzz_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies each character as one byte, so ""s literals keep their zero bytes.
std::vector<uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(FuzzInput, CutsTextsAtZeroBytes) {
  struct Row {
    std::string input;
    size_t count;
    std::vector<std::string> texts;
  };
  using namespace std::string_literals;
  // "a\0b\0c" with count 2: the first zero starts "b", and the second finds two parts already, so
  // it stops before "c". "\0" with count 0 stops at once, and resize(0) leaves no text.
  const Row rows[] = {
      {"", 3, {"", "", ""}},
      {"abc", 2, {"abc", ""}},
      {"a\0b\0c"s, 3, {"a", "b", "c"}},
      {"a\0\0c"s, 3, {"a", "", "c"}},
      {"a\0b\0c"s, 2, {"a", "b"}},  // the zero after the last text ends it
      {"a\0b"s, 1, {"a"}},
      {"\0"s, 0, {}},
  };
  for (const Row& r : rows) {
    const std::vector<uint8_t> data = bytes(r.input);
    EXPECT_EQ(FuzzInput(data.data(), data.size()).texts(r.count), r.texts) << testing::PrintToString(r.input);
  }
}

TEST(FuzzInput, ReadsZerosPastTheEnd) {
  const std::vector<uint8_t> data = {0x34, 0x12, 0x56, 0x78, 0x9a};
  FuzzInput in(data.data(), data.size());
  // 0x34 and then 0x12, read little-endian, make 0x1234.
  EXPECT_EQ(in.u16(), 0x1234);
  EXPECT_EQ(in.take(2), (std::vector<uint8_t>{0x56, 0x78}));
  char out[4] = {1, 1, 1, 1};
  // Only 0x9a is left, so fill writes three zeros over the 1s.
  in.fill(out, sizeof out);
  EXPECT_EQ(std::string(out, sizeof out), std::string("\x9a\0\0\0", 4));
  EXPECT_TRUE(in.empty());
  EXPECT_EQ(in.byte(), 0);
  EXPECT_EQ(in.u16(), 0);
  FuzzInput tail(data.data() + 3, 2);
  EXPECT_EQ(tail.take(3), (std::vector<uint8_t>{0x78, 0x9a})) << "fewer where the input ends";
}

TEST(FuzzInput, TextsFollowWhatWasRead) {
  const std::vector<uint8_t> data = bytes(std::string("\x02xy\0z", 5));
  FuzzInput in(data.data(), data.size());
  // byte() takes the 0x02, so texts starts at 'x'.
  EXPECT_EQ(in.byte(), 2);
  EXPECT_EQ(in.texts(2), (std::vector<std::string>{"xy", "z"}));
  EXPECT_TRUE(in.empty());
}

}  // namespace
