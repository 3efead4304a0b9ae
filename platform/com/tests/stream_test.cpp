/*
 * Exercises the stream layer end to end: MemoryStream's read, seek, write and resize results;
 * FileStream writing, reading back and reporting a missing file; the fixed-width little-endian
 * field helpers; FieldStream's chained calls, where the first failure sticks; and the version
 * stamp writer and reader. Each test builds a MemoryStream from a byte vector through
 * memoryStream, drives the calls, and compares the returned HRESULT and the stream's bytes() with
 * expected values. Only the FileStream test touches shared state, a temporary file that it removes
 * before it checks the missing-file case.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "com_ptr.h"
#include "file_stream.h"
#include "memory_stream.h"
#include "persist_stream_base.h"
#include "stream_io.h"

namespace {

using namespace platform::com;
using Bytes = std::vector<std::uint8_t>;

// Gives each test a fresh stream over a copy of its bytes; with no argument the stream starts
// empty.
ComPtr<MemoryStream> memoryStream(Bytes bytes = {}) {
  ComPtr<MemoryStream> s;
  s.attach(MemoryStream::create(std::move(bytes)));
  return s;
}

// Asking for 8 of 3 bytes gives the 3 it has and S_FALSE, and a read at the end gives 0 and
// S_FALSE again; read starts at 99 so that a count never written would show.
TEST(MemoryStream, ShortReadGivesTheCountAndSFalse) {
  auto s = memoryStream({1, 2, 3});
  std::uint8_t buffer[8] = {};
  ULONG read = 99;
  EXPECT_EQ(s->Read(buffer, 8, &read), S_FALSE);
  EXPECT_EQ(read, 3u);
  EXPECT_EQ(s->Read(buffer, 1, &read), S_FALSE);
  EXPECT_EQ(read, 0u);
}

TEST(MemoryStream, SeekRulesAndWritePastTheEnd) {
  auto s = memoryStream({1, 2});
  ULARGE_INTEGER pos{};
  // Positions before the start are refused: -1 from the start, and -3 from the end of 2 bytes,
  // which is -1; the unknown origin 7 is refused too.
  EXPECT_EQ(s->Seek({-1}, STREAM_SEEK_SET, &pos), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(s->Seek({-3}, STREAM_SEEK_END, &pos), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(s->Seek({0}, 7, &pos), STG_E_INVALIDFUNCTION);
  // Seeking 2 past the end of 2 bytes gives position 4; the write there fills positions 2 and 3
  // with zeros, so the bytes become 1, 2, 0, 0, 9, and SetSize then cuts them back to 1.
  ASSERT_EQ(s->Seek({2}, STREAM_SEEK_END, &pos), S_OK);
  EXPECT_EQ(pos.QuadPart, 4u);
  const std::uint8_t b = 9;
  ASSERT_EQ(s->Write(&b, 1, nullptr), S_OK);
  EXPECT_EQ(s->bytes(), (Bytes{1, 2, 0, 0, 9}));
  ASSERT_EQ(s->SetSize({1}), S_OK);
  EXPECT_EQ(s->bytes(), (Bytes{1}));
}

TEST(FileStream, WritesAndReadsBackAndReportsAMissingFile) {
  // The process id in the name keeps concurrent test runs from sharing one file.
  const auto path = std::filesystem::temp_directory_path() / ("vz_com_file_" + std::to_string(getpid()));
  {
    // The writer lives in its own scope, so its ComPtr is released before the file is opened again
    // for reading.
    ComPtr<IStream> out;
    ASSERT_EQ(FileStream::open(path, FileStream::ModeEnum::Create, out.put()), S_OK);
    ASSERT_EQ(writeLE(out.get(), std::uint32_t{0x11223344}), S_OK);
  }
  ComPtr<IStream> in;
  ASSERT_EQ(FileStream::open(path, FileStream::ModeEnum::Read, in.put()), S_OK);
  std::uint32_t value = 0;
  ASSERT_EQ(readLE(in.get(), &value), S_OK);
  EXPECT_EQ(value, 0x11223344u);
  // Only 4 bytes were written, so a second 4-byte read finds nothing and fails instead of
  // returning S_FALSE.
  EXPECT_EQ(readLE(in.get(), &value), STG_E_READFAULT);
  std::filesystem::remove(path);
  ComPtr<IStream> missing;
  EXPECT_EQ(FileStream::open(path, FileStream::ModeEnum::Read, missing.put()), STG_E_FILENOTFOUND);
  // A failed open leaves the out pointer null.
  EXPECT_FALSE(missing);
}

TEST(StreamIo, FieldsAreLittleEndianOfFixedWidth) {
  auto s = memoryStream();
  ASSERT_EQ(writeLE(s.get(), true), S_OK);
  ASSERT_EQ(writeLE(s.get(), std::uint16_t{0x0102}), S_OK);
  ASSERT_EQ(writeLE(s.get(), std::int32_t{-2}), S_OK);
  ASSERT_EQ(writeLE(s.get(), 1.0f), S_OK);
  ASSERT_EQ(writeLE(s.get(), std::uint64_t{0x0102030405060708}), S_OK);
  ASSERT_EQ(writeGuid(s.get(), guid("{01020304-0506-0708-090A-0B0C0D0E0F10}")), S_OK);
  // Bool is one byte; 0x0102 is 02 01; -2 is FE FF FF FF; 1.0f is the float bits 0x3F800000 low
  // byte first; the u64 is reversed; the GUID's first three fields (4, 2 and 2 bytes) are each
  // reversed and its last 8 bytes stay in text order, 35 bytes in all.
  const Bytes expected = {1,    0x02, 0x01, 0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x3F, 8, 7, 6, 5, 4, 3, 2, 1,
                          0x04, 0x03, 0x02, 0x01, 0x06, 0x05, 0x08, 0x07, 9,    10,   11,   12, 13, 14, 15, 16};
  EXPECT_EQ(s->bytes(), expected);

  // Reads the same 35 bytes back in the order they were written, so each reader must consume
  // exactly its field's width.
  auto in = memoryStream(expected);
  bool flag = false;
  std::uint16_t u16 = 0;
  std::int32_t i32 = 0;
  float f = 0;
  std::uint64_t u64 = 0;
  GUID g{};
  ASSERT_EQ(readLE(in.get(), &flag), S_OK);
  ASSERT_EQ(readLE(in.get(), &u16), S_OK);
  ASSERT_EQ(readLE(in.get(), &i32), S_OK);
  ASSERT_EQ(readLE(in.get(), &f), S_OK);
  ASSERT_EQ(readLE(in.get(), &u64), S_OK);
  ASSERT_EQ(readGuid(in.get(), &g), S_OK);
  EXPECT_TRUE(flag);
  EXPECT_EQ(u16, 0x0102);
  EXPECT_EQ(i32, -2);
  EXPECT_EQ(f, 1.0f);
  EXPECT_EQ(u64, 0x0102030405060708u);
  EXPECT_EQ(g, guid("{01020304-0506-0708-090A-0B0C0D0E0F10}"));
}

TEST(StreamIo, TruncatedFieldsFailWithoutChangingTheTarget) {
  // With 0 to 3 of the 4 bytes present, readLE fails and value keeps 7, so a partial field is
  // never stored.
  for (size_t available = 0; available < 4; ++available) {
    auto in = memoryStream(Bytes(available, 0xAB));
    std::uint32_t value = 7;
    EXPECT_EQ(readLE(in.get(), &value), STG_E_READFAULT) << available;
    EXPECT_EQ(value, 7u);
  }
  // A GUID needs 16 bytes; 15 give a read fault.
  auto in = memoryStream(Bytes(15, 0));
  GUID g{};
  EXPECT_EQ(readGuid(in.get(), &g), STG_E_READFAULT);
}

TEST(FieldStream, WritesFieldsAndBytesInOrder) {
  auto s = memoryStream();
  const std::uint8_t text[] = {'a', 'b'};
  FieldStream out(s.get());
  // Each call returns the FieldStream, so calls chain; putBytes with null and 0 adds nothing,
  // giving 02 01, 'a', 'b', 1.
  EXPECT_EQ(out.put(std::uint16_t{0x0102}).putBytes(text, 2).putBytes(nullptr, 0).put(true).result(), S_OK);
  EXPECT_EQ(s->bytes(), (Bytes{0x02, 0x01, 'a', 'b', 1}));
}

TEST(FieldStream, TheFirstFailureSticksAndLaterFieldsAreSkipped) {
  // Two bytes for a four-byte field: the read fails, the next one is not tried.
  auto in = memoryStream(Bytes{1, 2, 3});
  std::uint32_t wide = 7;
  std::uint8_t narrow = 9;
  FieldStream fields(in.get());
  EXPECT_EQ(fields.get(&narrow).get(&wide).get(&narrow).result(), STG_E_READFAULT);
  // narrow keeps the first byte, 1, and wide keeps 7, which shows the failed field wrote nothing
  // and the third get was skipped.
  EXPECT_EQ(narrow, 1);
  EXPECT_EQ(wide, 7u);
}

// The stream holds a 4-byte length and then "xyz"; getLength with limit 3 accepts 0 and 3, while 4
// and 0xFFFFFFFF give E_FAIL, so getBytes is never asked for more than the 3-byte buffer.
TEST(FieldStream, ALengthAboveItsLimitFailsBeforeItsBytes) {
  struct Case {
    std::uint32_t length;
    HRESULT expected;
  } const cases[] = {{0, S_OK}, {3, S_OK}, {4, E_FAIL}, {0xFFFFFFFF, E_FAIL}};
  for (const Case& c : cases) {
    auto s = memoryStream();
    ASSERT_EQ(writeLE(s.get(), c.length), S_OK);
    ASSERT_EQ(writeBytes(s.get(), "xyz", 3), S_OK);
    // Copies the written bytes into a second stream so that reading starts at position 0.
    auto in = memoryStream(s->bytes());
    std::uint32_t length = 0;
    char bytes[3] = {};
    FieldStream fields(in.get());
    EXPECT_EQ(fields.getLength(&length, 3).getBytes(bytes, length).result(), c.expected) << c.length;
  }
}

// The stamp of version v: "0000000000v " in UTF-16 little-endian.
Bytes stampOf(const char* text) {
  // Each character becomes its byte followed by a zero byte, so a 12-character stamp gives 24
  // bytes.
  Bytes b;
  for (const char* p = text; *p; ++p) {
    b.push_back(static_cast<std::uint8_t>(*p));
    b.push_back(0);
  }
  return b;
}

// Versions are zero-padded to 11 digits, so even 4294967295, the largest DWORD with 10 digits,
// gets one leading zero; 12 UTF-16 units make 24 bytes, which must equal kVersionStampSize, and
// each stamp is read back to its version.
TEST(VersionStamp, IsElevenDigitsAndASpaceInUtf16) {
  struct Case {
    DWORD version;
    const char* text;
  } cases[] = {{1, "00000000001 "}, {8, "00000000008 "}, {0, "00000000000 "}, {4294967295u, "04294967295 "}};
  for (const Case& c : cases) {
    auto s = memoryStream();
    ASSERT_EQ(writeVersionStamp(s.get(), c.version), S_OK);
    EXPECT_EQ(s->bytes(), stampOf(c.text)) << c.text;
    ASSERT_EQ(s->bytes().size(), kVersionStampSize);
    auto in = memoryStream(s->bytes());
    DWORD version = 99;
    ASSERT_EQ(readVersionStamp(in.get(), &version), S_OK);
    EXPECT_EQ(version, c.version);
  }
}

// Short input (23 bytes or none) is a read fault; a non-digit, a missing space, a value above the
// DWORD range and 24 single-byte '0's, which do not form UTF-16 digits, give E_FAIL, and in every
// case version keeps 5.
TEST(VersionStamp, RefusesDamagedStamps) {
  Bytes truncated = stampOf("00000000001 ");
  truncated.pop_back();
  struct Case {
    const char* what;
    Bytes bytes;
    HRESULT expected;
  } cases[] = {
      {"truncated", truncated, STG_E_READFAULT},
      {"empty", {}, STG_E_READFAULT},
      {"letter", stampOf("0000000000x "), E_FAIL},
      {"no space", stampOf("000000000011"), E_FAIL},
      {"too big", stampOf("99999999999 "), E_FAIL},
      {"eight-bit text", Bytes(24, '0'), E_FAIL},
  };
  for (const Case& c : cases) {
    auto in = memoryStream(c.bytes);
    DWORD version = 5;
    EXPECT_EQ(readVersionStamp(in.get(), &version), c.expected) << c.what;
    EXPECT_EQ(version, 5u) << c.what;
  }
}

}  // namespace
