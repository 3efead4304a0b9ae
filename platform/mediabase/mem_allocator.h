// The memory allocator of a pin connection: a fixed set of samples over one
// aligned block, handed out by GetBuffer and returned when their last
// reference goes. The block ends kRoomAfterBuffer bytes after the last
// buffer.
//
// States: decommitted -> Commit -> committed -> Decommit -> decommitted.
// GetBuffer waits while every sample is out; Decommit wakes it with
// VFW_E_NOT_COMMITTED (so a streaming thread never stays blocked across a
// Stop). The memory goes when decommitted and every sample is back. Each
// sample out holds a reference on the allocator.
//
// Threading: any thread; one mutex guards everything below.
#pragma once

#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "filter_interfaces.h"
#include "unknown_base.h"

class CMediaSample;

class CMemAllocator : public CUnknown, public IMemAllocator {
 public:
  // The most memory one allocator hands out (all buffers together).
  static constexpr std::size_t kMaxTotalBytes = std::size_t{1} << 31;
  // Readable bytes after every sample's buffer (the buffers after it, then
  // the block's own tail, zero): vector code that reads past a picture's
  // last row (libswscale) stays inside the block.
  static constexpr std::size_t kRoomAfterBuffer = 256;

  explicit CMemAllocator(const char* name = "CMemAllocator", HRESULT* phr = nullptr);
  ~CMemAllocator() override;

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // Buffers below 1 count as 1; cbAlign must be a power of two (0 counts as 1).
  HRESULT SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) override;
  HRESULT GetProperties(ALLOCATOR_PROPERTIES* props) override;
  HRESULT Commit() override;
  HRESULT Decommit() override;
  HRESULT GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop, DWORD flags) override;
  HRESULT ReleaseBuffer(IMediaSample* sample) override;

 private:
  void freeMemoryLocked();

  std::mutex _mutex;
  std::condition_variable _freed;
  ALLOCATOR_PROPERTIES _props{};
  bool _propsSet = false;
  bool _committed = false;
  // From calloc: large blocks come as fresh zero pages, touched only when a
  // sample is first filled (zeroing them here costs a page fault each at commit).
  struct FreeMemory {
    void operator()(BYTE* p) const { std::free(p); }
  };
  std::unique_ptr<BYTE, FreeMemory> _memory;
  std::vector<std::unique_ptr<CMediaSample>> _samples;  // all samples while allocated
  std::vector<CMediaSample*> _free;                     // those not out
};
