/*
 * Implements the sample allocator. SetProperties validates and records the buffer layout, and
 * Commit carves one calloc'd block into aligned buffers, each wrapped by a CMediaSample. GetBuffer
 * and ReleaseBuffer then move samples between callers and the _free list. _samples owns every
 * sample while memory exists and _free holds those not handed out, so equal sizes mean none is
 * outstanding. Memory is freed only once the allocator is decommitted and every sample is back, by
 * whichever of Decommit or the last ReleaseBuffer comes second.
 */
#include "mem_allocator.h"

#include <bit>
#include <cstdint>
#include <new>

#include "log.h"
#include "media_sample.h"
#include "zepagebuffer.h"

CMemAllocator::CMemAllocator(const char* name, HRESULT* phr) : CUnknown(name) {
  if (phr != nullptr) *phr = S_OK;
}

CMemAllocator::~CMemAllocator() {
  std::lock_guard lock(_mutex);
  _committed = false;
  freeMemoryLocked();
}

HRESULT CMemAllocator::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IUnknown || riid == IID_IMemAllocator) return GetInterface(static_cast<IMemAllocator*>(this), ppv);
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CMemAllocator::SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) {
  if (request == nullptr || actual == nullptr) return E_POINTER;
  std::lock_guard lock(_mutex);
  if (_committed) return VFW_E_ALREADY_COMMITTED;
  // Properties cannot change while a sample is out, because its buffer lies inside the block that
  // would be freed.
  if (_free.size() != _samples.size()) return VFW_E_BUFFERS_OUTSTANDING;
  ALLOCATOR_PROPERTIES p = *request;
  if (p.cbAlign == 0) p.cbAlign = 1;
  // Example: cbAlign 16 passes, while 24 has more than one bit set and is rejected. A negative
  // value fails before the cast can wrap it.
  if (p.cbAlign < 0 || !std::has_single_bit(static_cast<std::uint32_t>(p.cbAlign))) return VFW_E_BADALIGN;
  if (p.cBuffers < 1) p.cBuffers = 1;
  if (p.cbBuffer < 0 || p.cbPrefix < 0) return E_INVALIDARG;
  // Each stride is prefix plus payload rounded up to the alignment, computed in 64 bits. Example:
  // cbBuffer 1000 and cbPrefix 8 give 1008 at cbAlign 16, but 1024 at cbAlign 64.
  const std::uint64_t stride = (std::uint64_t(p.cbBuffer) + std::uint64_t(p.cbPrefix) + p.cbAlign - 1) /
                               std::uint64_t(p.cbAlign) * std::uint64_t(p.cbAlign);
  // Checking the cap here keeps Commit's size_t arithmetic on the same values within
  // kMaxTotalBytes plus the padding.
  if (stride * std::uint64_t(p.cBuffers) > kMaxTotalBytes) return E_OUTOFMEMORY;
  // The old buffers no longer fit the new properties.
  freeMemoryLocked();
  _props = p;
  _propsSet = true;
  *actual = p;
  return S_OK;
}

HRESULT CMemAllocator::GetProperties(ALLOCATOR_PROPERTIES* props) {
  if (props == nullptr) return E_POINTER;
  std::lock_guard lock(_mutex);
  *props = _props;
  return S_OK;
}

HRESULT CMemAllocator::Commit() {
  std::lock_guard lock(_mutex);
  if (!_propsSet) return VFW_E_SIZENOTSET;
  // After a Decommit with samples still out, _samples is not empty, so the existing samples and
  // block are reused rather than rebuilt.
  if (_committed) return S_OK;
  if (_samples.empty()) {
    const std::size_t align = static_cast<std::size_t>(_props.cbAlign);
    const std::size_t stride =
        (static_cast<std::size_t>(_props.cbBuffer) + static_cast<std::size_t>(_props.cbPrefix) + align - 1) / align * align;
    const std::size_t count = static_cast<std::size_t>(_props.cBuffers);
    try {
      // calloc is aligned to 16; over-allocate for larger alignments.
      // Zeroed, so a buffer never carries stale heap bytes downstream.
      _memory.reset(static_cast<BYTE*>(std::calloc(stride * count + align + kRoomAfterBuffer, 1)));
      if (!_memory) throw std::bad_alloc();
      auto base = reinterpret_cast<std::uintptr_t>(_memory.get());
      // Rounds the block start up to the alignment; the extra align bytes in the allocation cover
      // this shift.
      base = (base + align - 1) / align * align;
      _samples.reserve(count);
      _free.reserve(count);
      for (std::size_t i = 0; i < count; ++i) {
        // Each buffer begins at an aligned stride start plus cbPrefix, so the prefix lies in front
        // of the pointer the sample hands out.
        BYTE* buffer = reinterpret_cast<BYTE*>(base + i * stride) + _props.cbPrefix;
        _samples.push_back(std::make_unique<CMediaSample>(this, buffer, _props.cbBuffer));
        _free.push_back(_samples.back().get());
      }
    } catch (...) {
      platform::log::caught("CMemAllocator::Commit");
      // A partly built set is torn down entirely, leaving no samples and no block.
      freeMemoryLocked();
      return E_OUTOFMEMORY;
    }
  }
  _committed = true;
  return S_OK;
}

HRESULT CMemAllocator::Decommit() {
  std::lock_guard lock(_mutex);
  if (!_committed) return S_OK;
  _committed = false;
  // With samples still out the memory stays, and the last ReleaseBuffer frees it. notify_all wakes
  // every GetBuffer waiter, and each one then returns VFW_E_NOT_COMMITTED.
  if (_free.size() == _samples.size()) freeMemoryLocked();
  _freed.notify_all();
  return S_OK;
}

HRESULT CMemAllocator::GetBuffer(IMediaSample** sample, REFERENCE_TIME*, REFERENCE_TIME*, DWORD flags) {
  if (sample == nullptr) return E_POINTER;
  *sample = nullptr;
  std::unique_lock lock(_mutex);
  // Both conditions are checked again after every wake, which covers spurious wakeups and a
  // Decommit during the wait.
  for (;;) {
    if (!_committed) return VFW_E_NOT_COMMITTED;
    if (!_free.empty()) break;
    if (flags & AM_GBF_NOWAIT) return VFW_E_TIMEOUT;
    _freed.wait(lock);
  }
  CMediaSample* s = _free.back();
  _free.pop_back();
  // Each sample out keeps the allocator alive.
  NonDelegatingAddRef();
  s->AddRef();
  *sample = s;
  return S_OK;
}

HRESULT CMemAllocator::ReleaseBuffer(IMediaSample* sample) {
  if (sample == nullptr) return E_POINTER;
  {
    std::lock_guard lock(_mutex);
    auto* s = static_cast<CMediaSample*>(sample);
    s->Reset();
    // A large picture's pages go back to the system while the buffer waits:
    // what a peer's large pictures took is not held once they stop.
    if (static_cast<std::size_t>(_props.cbBuffer) >= zePageBuffer::kLarge) {
      BYTE* buffer = nullptr;
      if (SUCCEEDED(s->GetPointer(&buffer)) && buffer != nullptr)
        zePageBuffer::releasePages(buffer, static_cast<std::size_t>(_props.cbBuffer));
    }
    _free.push_back(s);
    // Returning the last sample after a Decommit frees the memory here.
    if (!_committed && _free.size() == _samples.size()) freeMemoryLocked();
    _freed.notify_one();
  }
  // The release happens outside the lock because dropping the last reference may destroy the
  // allocator, and its destructor takes _mutex.
  NonDelegatingRelease();
  return S_OK;
}

void CMemAllocator::freeMemoryLocked() {
  // The samples are destroyed before the block that their buffers point into.
  _free.clear();
  _samples.clear();
  _memory.reset();
}
