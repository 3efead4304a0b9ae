// Requests and replies of remote invocation: layout and the parse of received bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "remote_message.h"
#include "zeoutputbytestream.h"

namespace {

using namespace std::string_literals;

// Copies the writer's buffered bytes into a vector, so tests can compare them and overwrite single
// fields without touching the stream.
std::vector<char> bytesOf(const zeOutputByteStream& writer) {
  const char* data = nullptr;
  uint32_t length = 0;
  writer.getBuffer(&data, &length);
  return {data, data + length};
}

// Every request carries counter 5 and caller 0xCAFEF00D. The Layout test shows the field order:
// kind, counter, caller, name length, name with its zero, argument length, arguments.
std::vector<char> request(const std::string& name, const std::string& arguments) {
  zeOutputByteStream writer;
  writeRemoteInvokeRequest(writer, 5, 0xCAFEF00D, name.data(), static_cast<uint32_t>(name.size()),
                           arguments.data(), static_cast<uint32_t>(arguments.size()));
  return bytesOf(writer);
}

// A reply has the same counter and caller, followed by the result length at offset 12 and then the
// result bytes.
std::vector<char> reply(const std::string& result) {
  zeOutputByteStream writer;
  writeRemoteInvokeReply(writer, 5, 0xCAFEF00D, result.data(), static_cast<uint32_t>(result.size()));
  return bytesOf(writer);
}

// Writes v little-endian into the four bytes at `at`, over a header field; `at + 4` must lie
// within the vector.
void putU32(std::vector<char>& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
}

TEST(RemoteInvokeRequest, Layout) {
  const auto bytes = request("getX", "\x01\x02");
  // Offsets: 0 is kind 0, 4 is the counter, 8 is the caller stored little-endian, 12 is the name
  // length 5 ("getX" plus its zero), 16 to 20 is the name, 21 is the argument length 2, and 25
  // holds the two argument bytes, 27 bytes in all.
  const std::vector<char> expected = {0, 0, 0, 0,  5, 0, 0, 0,  '\x0D', '\xF0', '\xFE', '\xCA',
                                      5, 0, 0, 0,  'g', 'e', 't', 'X', 0,
                                      2, 0, 0, 0,  1, 2};
  EXPECT_EQ(bytes, expected);
  RemoteInvokeRequest parsed;
  ASSERT_TRUE(parseRemoteInvokeRequest(bytes.data(), bytes.size(), parsed));
  EXPECT_EQ(parsed.counter, 5u);
  EXPECT_EQ(parsed.caller, 0xCAFEF00Du);
  EXPECT_STREQ(parsed.name, "getX");
  EXPECT_EQ(parsed.argumentLength, 2u);
  EXPECT_EQ(parsed.arguments[1], 2);
}

TEST(RemoteInvokeReply, Layout) {
  // The `s` suffix keeps the embedded zeros, so the result is four bytes; a plain literal would
  // stop at the first zero and give one byte.
  const auto bytes = reply("\x07\x00\x00\x00"s);
  // 16 header bytes plus 4 result bytes.
  EXPECT_EQ(bytes.size(), 20u);
  RemoteInvokeReply parsed;
  ASSERT_TRUE(parseRemoteInvokeReply(bytes.data(), bytes.size(), parsed));
  EXPECT_EQ(parsed.counter, 5u);
  EXPECT_EQ(parsed.caller, 0xCAFEF00Du);
  EXPECT_EQ(parsed.resultLength, 4u);
  EXPECT_EQ(parsed.result[0], 7);
}

// Every prefix shorter than the whole message is dropped: the cut falls inside the
// kind, counter, caller, name length, name, argument length or arguments.
TEST(RemoteInvokeRequest, TruncatedAtEveryFieldIsDropped) {
  // 16 header bytes, an 11-byte name, a 4-byte argument length and 6 argument bytes make 37 bytes;
  // cuts 0 to 36 never include the whole message.
  const auto bytes = request("setAddress", "abcdef");
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    RemoteInvokeRequest parsed;
    EXPECT_FALSE(parseRemoteInvokeRequest(bytes.data(), static_cast<uint32_t>(cut), parsed));
  }
}

TEST(RemoteInvokeReply, TruncatedAtEveryFieldIsDropped) {
  const auto bytes = reply("result");
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    RemoteInvokeReply parsed;
    EXPECT_FALSE(parseRemoteInvokeReply(bytes.data(), static_cast<uint32_t>(cut), parsed));
  }
}

TEST(RemoteInvokeRequest, MalformedTable) {
  struct Case {
    const char* what;
    std::vector<char> bytes;
    bool accepted;
  };
  // request("ab", "") lays out a name length of 3 at offset 12, the bytes 'a', 'b' and 0 at 16 to
  // 18, and an argument length of 0 at 19, 23 bytes in all.
  std::vector<char> wrongKind = request("a", "");
  // Kind 1 is what the parser expects of a reply, so a request carrying it is refused.
  putU32(wrongKind, 0, 1);
  std::vector<char> noZero = request("ab", "");
  noZero[18] = 'c';  // the name's zero overwritten
  std::vector<char> zeroLength = request("ab", "");
  putU32(zeroLength, 12, 0);
  std::vector<char> hugeName = request("ab", "");
  putU32(hugeName, 12, 0xFFFFFFFF);
  std::vector<char> hugeArguments = request("ab", "xy");
  // The argument length sits at 19; a length near 2^32 must be refused rather than wrapping an
  // offset sum.
  putU32(hugeArguments, 19, 0xFFFFFFFE);
  std::vector<char> earlyZero = request("ab", "");
  earlyZero[17] = 0;  // a zero before the stated end is still a name ending in zero
  std::vector<char> emptyFirst = request("ab", "");
  emptyFirst[16] = 0;  // "\0b\0": a name that ends before its first character
  std::vector<char> trailing = request("ab", "");
  trailing.push_back('z');
  // The name limit is 1024 bytes including the zero: 1023 characters pass and 1024 fail. Bytes
  // after the arguments are ignored.
  const Case cases[] = {
      {"a reply's kind", wrongKind, false},
      {"name without its zero", noZero, false},
      {"name length 0", zeroLength, false},
      {"name length near 2^32", hugeName, false},
      {"argument length near 2^32", hugeArguments, false},
      {"name 1024 bytes with its zero", request(std::string(1023, 'n'), ""), true},
      {"name 1025 bytes with its zero", request(std::string(1024, 'n'), ""), false},
      {"zero inside the name", earlyZero, true},
      {"empty name", request("", "xy"), false},
      {"empty name before more bytes", emptyFirst, false},
      {"bytes after the arguments", trailing, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RemoteInvokeRequest parsed;
    EXPECT_EQ(parseRemoteInvokeRequest(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), parsed),
              c.accepted);
  }
}

TEST(RemoteInvokeReply, MalformedTable) {
  std::vector<char> wrongKind = reply("r");
  // Kind 0 belongs to a request, so a reply carrying it is refused.
  putU32(wrongKind, 0, 0);
  std::vector<char> hugeResult = reply("r");
  putU32(hugeResult, 12, 0xFFFFFFFD);
  RemoteInvokeReply parsed;
  EXPECT_FALSE(parseRemoteInvokeReply(wrongKind.data(), wrongKind.size(), parsed));
  EXPECT_FALSE(parseRemoteInvokeReply(hugeResult.data(), hugeResult.size(), parsed));
  // Null data of length 0 is refused.
  EXPECT_FALSE(parseRemoteInvokeReply(nullptr, 0, parsed));
}

}  // namespace
