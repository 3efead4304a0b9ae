/*
 * Exercises CMemAllocator and the samples it hands out, through IMemAllocator and IMediaSample.
 * The fixture holds one allocator. setUp sets its properties, and get fetches a sample while
 * keeping GetBuffer's result in last, so failures can be checked by code. Tests follow the order
 * the allocator needs: SetProperties, Commit, GetBuffer, release of samples, then Decommit.
 * Threaded tests start a blocking GetBuffer with std::async and tell waiting from finishing by a
 * short and a long wait. The memory tests use residentBytes and zePageBuffer::kLarge to tell large
 * buffers from small ones.
 */
#include "mem_allocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <vector>

#include "com_ptr.h"
#include "media_type.h"
#include "resident_memory.h"
#include "zepagebuffer.h"

namespace {

using platform::com::ComPtr;
using namespace std::chrono_literals;

class MemAllocatorTest : public ::testing::Test {
 protected:
  MemAllocatorTest() {
    auto* a = new CMemAllocator();
    a->NonDelegatingQueryInterface(IID_IMemAllocator, allocator.putVoid());
  }
  HRESULT setUp(LONG buffers, LONG size, LONG align = 1, LONG prefix = 0) {
    // The four fields are buffer count, size, alignment and prefix, in ALLOCATOR_PROPERTIES order.
    // actual receives what the allocator settles on and is not checked.
    ALLOCATOR_PROPERTIES request{buffers, size, align, prefix}, actual{};
    return allocator->SetProperties(&request, &actual);
  }
  ComPtr<IMediaSample> get(DWORD flags = 0) {
    ComPtr<IMediaSample> s;
    last = allocator->GetBuffer(s.put(), nullptr, nullptr, flags);
    return s;
  }

  ComPtr<IMemAllocator> allocator;
  HRESULT last = S_OK;
};

TEST_F(MemAllocatorTest, SetProperties_CheckedAgainstState) {
  struct Case {
    const char* what;
    ALLOCATOR_PROPERTIES request;
    HRESULT expected;
  };
  // The allocator is not committed yet, so SetProperties may be called row after row, and each row
  // is judged on its own values.
  const Case cases[] = {
      {"plain", {2, 100, 1, 0}, S_OK},
      {"alignment zero counts as one", {2, 100, 0, 0}, S_OK},
      {"alignment not a power of two", {2, 100, 3, 0}, VFW_E_BADALIGN},
      {"negative size", {2, -1, 1, 0}, E_INVALIDARG},
      {"more than the cap", {0x7FFFFFFF, 0x7FFFFFFF, 1, 0}, E_OUTOFMEMORY},
  };
  for (const auto& c : cases) {
    ALLOCATOR_PROPERTIES request = c.request, actual{};
    EXPECT_EQ(allocator->SetProperties(&request, &actual), c.expected) << c.what;
  }
  // After Commit the properties are frozen. After Decommit they stay frozen while a sample is
  // still out, and they become settable again only once that sample is released.
  ASSERT_EQ(setUp(1, 16), S_OK);
  ASSERT_EQ(allocator->Commit(), S_OK);
  EXPECT_EQ(setUp(2, 16), VFW_E_ALREADY_COMMITTED);
  auto s = get();
  ASSERT_EQ(allocator->Decommit(), S_OK);
  EXPECT_EQ(setUp(2, 16), VFW_E_BUFFERS_OUTSTANDING);
  s.reset();
  EXPECT_EQ(setUp(2, 16), S_OK);
}

TEST_F(MemAllocatorTest, GetBuffer_GivesAlignedBuffersWithPrefix) {
  // The alignment applies to the start of the 16-byte prefix, so the data pointer minus 16 must be
  // a multiple of 64.
  ASSERT_EQ(setUp(3, 100, 64, 16), S_OK);
  ASSERT_EQ(allocator->Commit(), S_OK);
  std::vector<ComPtr<IMediaSample>> samples;
  for (int i = 0; i < 3; ++i) {
    samples.push_back(get());
    ASSERT_EQ(last, S_OK);
    BYTE* p = nullptr;
    samples.back()->GetPointer(&p);
    EXPECT_EQ((reinterpret_cast<std::uintptr_t>(p) - 16) % 64, 0u);
    EXPECT_EQ(samples.back()->GetSize(), 100);
    p[-16] = 1;  // the prefix is ours to write (ASan checks)
    p[99] = 1;
  }
  get(AM_GBF_NOWAIT);
  // All three buffers are out, so the no-wait request fails at once with VFW_E_TIMEOUT instead of
  // blocking.
  EXPECT_EQ(last, VFW_E_TIMEOUT);
}

// Buffers start zeroed, small ones from reused heap memory as well as large
// ones, so that no stale bytes travel downstream.
TEST_F(MemAllocatorTest, Commit_GivesZeroedBuffers) {
  for (const LONG size : {LONG{1000}, LONG{1} << 20}) {
    SCOPED_TRACE(size);
    {
      // A block of 0xA5 bytes is filled and freed first, so a buffer built from that recycled heap
      // memory would show any missing zero fill.
      std::vector<BYTE> junk(static_cast<std::size_t>(size) * 2 + 64, 0xA5);  // freed before the commit
      ASSERT_EQ(junk.back(), 0xA5);
    }
    ASSERT_EQ(setUp(2, size), S_OK);
    ASSERT_EQ(allocator->Commit(), S_OK);
    // Holding both samples makes GetBuffer hand out two distinct buffers. Filling them with 0x5A
    // then checks that the next round zeroes its buffers again.
    std::vector<ComPtr<IMediaSample>> samples;  // both out at once: each buffer seen fresh
    for (int i = 0; i < 2; ++i) {
      samples.push_back(get());
      ASSERT_EQ(last, S_OK);
      BYTE* p = nullptr;
      samples.back()->GetPointer(&p);
      EXPECT_EQ(std::count(p, p + size, BYTE{0}), size);
      std::fill(p, p + size, BYTE{0x5A});
    }
    samples.clear();
    ASSERT_EQ(allocator->Decommit(), S_OK);
  }
}

// A large picture's buffer gives its pages back whenever its sample returns
// (a small one keeps them), and is whole again when handed out.
TEST_F(MemAllocatorTest, ReleaseBuffer_LargeBufferGivesItsPagesBack) {
  // One page past the large threshold, against a 1 MiB buffer that the test treats as small.
  const LONG large = static_cast<LONG>(zePageBuffer::kLarge) + 4096;
  for (const LONG size : {LONG{1} << 20, large}) {
    SCOPED_TRACE(size);
    ASSERT_EQ(setUp(1, size), S_OK);
    ASSERT_EQ(allocator->Commit(), S_OK);
    auto s = get();
    BYTE* p = nullptr;
    s->GetPointer(&p);
    std::fill(p, p + size, BYTE{0x5A});
    // Resident memory is read while the sample is out and again after it returns.
    const std::size_t used = residentBytes();
    s.reset();
    const std::size_t returned = residentBytes();
    s = get();
    s->GetPointer(&p);
    if (size == large) {
      // The return must lower residency by at least kLarge minus 1 MiB.
      EXPECT_LE(returned + zePageBuffer::kLarge - (1u << 20), used);
      // Writing the whole buffer again proves that the pages given back are usable once the sample
      // is handed out again.
      std::fill(p, p + size, BYTE{0x33});
      EXPECT_EQ(std::count(p, p + size, BYTE{0x33}), size);
    } else {
      EXPECT_EQ(std::count(p, p + size, BYTE{0x5A}), size) << "a small buffer keeps its pages";
    }
    s.reset();
    ASSERT_EQ(allocator->Decommit(), S_OK);
  }
}

TEST_F(MemAllocatorTest, GetBuffer_NotCommitted) {
  ASSERT_EQ(setUp(1, 8), S_OK);
  get();
  // Setting properties alone makes no buffers, so GetBuffer before Commit fails.
  EXPECT_EQ(last, VFW_E_NOT_COMMITTED);
}

// A returned sample comes back clean and wakes a waiting GetBuffer.
TEST_F(MemAllocatorTest, GetBuffer_WaitsForAReturnedSample) {
  ASSERT_EQ(setUp(1, 8), S_OK);
  ASSERT_EQ(allocator->Commit(), S_OK);
  auto first = get();
  REFERENCE_TIME t = 5;
  first->SetTime(&t, &t);
  first->SetDiscontinuity(TRUE);
  first->SetActualDataLength(3);
  // The only buffer is out, so this GetBuffer blocks. The 50 ms wait confirms it has not returned,
  // and releasing first must wake it.
  auto waiter = std::async(std::launch::async, [this] { return get(); });
  EXPECT_EQ(waiter.wait_for(50ms), std::future_status::timeout);
  first.reset();
  ASSERT_EQ(waiter.wait_for(5s), std::future_status::ready);
  auto second = waiter.get();
  ASSERT_TRUE(second);
  REFERENCE_TIME a, b;
  // The reused sample must have its times and discontinuity flag cleared and its actual length
  // back at the full 8 bytes.
  EXPECT_EQ(second->GetTime(&a, &b), VFW_E_SAMPLE_TIME_NOT_SET);
  EXPECT_EQ(second->IsDiscontinuity(), S_FALSE);
  EXPECT_EQ(second->GetActualDataLength(), 8);
}

// Decommit must free a streaming thread blocked for a buffer.
TEST_F(MemAllocatorTest, Decommit_WakesWaiters) {
  ASSERT_EQ(setUp(1, 8), S_OK);
  ASSERT_EQ(allocator->Commit(), S_OK);
  auto held = get();
  auto waiter = std::async(std::launch::async, [this] {
    ComPtr<IMediaSample> s;
    return allocator->GetBuffer(s.put(), nullptr, nullptr, 0);
  });
  EXPECT_EQ(waiter.wait_for(50ms), std::future_status::timeout);
  // Decommit wakes the blocked GetBuffer, which returns VFW_E_NOT_COMMITTED instead of a sample.
  allocator->Decommit();
  ASSERT_EQ(waiter.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(waiter.get(), VFW_E_NOT_COMMITTED);
  // The held sample stays usable until released, even past the allocator's last user.
  allocator.reset();
  BYTE* p = nullptr;
  held->GetPointer(&p);
  // Index 7 is the last of the 8 bytes.
  p[7] = 1;
}

TEST(MediaSampleTest, TimesAndFlags) {
  ComPtr<IMemAllocator> allocator;
  (new CMemAllocator())->NonDelegatingQueryInterface(IID_IMemAllocator, allocator.putVoid());
  ALLOCATOR_PROPERTIES request{1, 8, 1, 0}, actual{};
  allocator->SetProperties(&request, &actual);
  allocator->Commit();
  ComPtr<IMediaSample> s;
  ASSERT_EQ(allocator->GetBuffer(s.put(), nullptr, nullptr, 0), S_OK);
  REFERENCE_TIME start = 10, stop = 0;
  s->SetTime(&start, nullptr);
  REFERENCE_TIME a = 0, b = 0;
  // With only a start time, GetTime reports VFW_S_NO_STOP_TIME and gives start plus one as the
  // stop: 10 yields 11.
  EXPECT_EQ(s->GetTime(&a, &b), VFW_S_NO_STOP_TIME);
  EXPECT_EQ(a, 10);
  EXPECT_EQ(b, 11);
  stop = 20;
  s->SetTime(&start, &stop);
  EXPECT_EQ(s->GetTime(&a, &b), S_OK);
  EXPECT_EQ(b, 20);
  s->SetTime(nullptr, nullptr);
  EXPECT_EQ(s->GetTime(&a, &b), VFW_E_SAMPLE_TIME_NOT_SET);
  LONGLONG m1, m2;
  EXPECT_EQ(s->GetMediaTime(&m1, &m2), VFW_E_MEDIA_TIME_NOT_SET);
  // The buffer holds 8 bytes, so an actual length of 9 is refused.
  EXPECT_EQ(s->SetActualDataLength(9), VFW_E_BUFFER_OVERFLOW);
  AM_MEDIA_TYPE* mt = nullptr;
  // A fresh sample carries no media type, reported as S_FALSE. After SetMediaType, GetMediaType
  // returns a copy that the caller frees with DeleteMediaType.
  EXPECT_EQ(s->GetMediaType(&mt), S_FALSE);
  CMediaType video(&MEDIATYPE_Video);
  s->SetMediaType(&video);
  ASSERT_EQ(s->GetMediaType(&mt), S_OK);
  EXPECT_EQ(mt->majortype, MEDIATYPE_Video);
  DeleteMediaType(mt);
}

}  // namespace
