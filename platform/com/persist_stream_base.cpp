/*
 * Wraps a filter's own field I/O in the 24-byte version stamp. Save writes the stamp and then
 * calls WriteToStream. Load reads and checks the stamp, keeps its version, and then calls
 * ReadFromStream. The dirty flag clears after a successful Load, or after a successful Save that
 * is asked to clear it.
 */
#include "persist_stream_base.h"

#include "stream_io.h"

namespace platform::com {
namespace {
constexpr int kStampDigits = 11;
}

HRESULT writeVersionStamp(IStream* stream, DWORD version) {
  std::uint8_t stamp[kVersionStampSize];
  // Digits are filled from the right, each as a UTF-16 code unit with a zero high byte. For
  // example, 1234 becomes "00000001234". The largest DWORD has ten digits, so it always fits in
  // eleven.
  for (int i = kStampDigits - 1; i >= 0; --i) {
    stamp[2 * i] = static_cast<std::uint8_t>('0' + version % 10);
    stamp[2 * i + 1] = 0;
    version /= 10;
  }
  stamp[2 * kStampDigits] = ' ';
  stamp[2 * kStampDigits + 1] = 0;
  return writeBytes(stream, stamp, sizeof stamp);
}

HRESULT readVersionStamp(IStream* stream, DWORD* version) {
  if (version == nullptr) return E_POINTER;
  std::uint8_t stamp[kVersionStampSize];
  const HRESULT hr = readBytes(stream, stamp, sizeof stamp);
  if (FAILED(hr)) return hr;
  std::uint64_t value = 0;
  for (int i = 0; i < kStampDigits; ++i) {
    // Each code unit is rebuilt from its two bytes, so a nonzero high byte puts it out of range
    // and rejects the stamp.
    const unsigned c = stamp[2 * i] | (stamp[2 * i + 1] << 8);
    if (c < '0' || c > '9') return E_FAIL;
    value = value * 10 + (c - '0');
  }
  // Eleven digits can exceed a DWORD, so such values are refused.
  if (stamp[2 * kStampDigits] != ' ' || stamp[2 * kStampDigits + 1] != 0 || value > 0xFFFFFFFFu) return E_FAIL;
  *version = static_cast<DWORD>(value);
  return S_OK;
}

HRESULT PersistStreamBase::Load(IStream* stream) {
  if (stream == nullptr) return E_POINTER;
  DWORD version = 0;
  HRESULT hr = readVersionStamp(stream, &version);
  if (FAILED(hr)) return hr;
  // The version is kept even when ReadFromStream then fails.
  _fileVersion = version;
  hr = ReadFromStream(stream);
  if (SUCCEEDED(hr)) _dirty = false;
  return hr;
}

HRESULT PersistStreamBase::Save(IStream* stream, BOOL clearDirty) {
  if (stream == nullptr) return E_POINTER;
  HRESULT hr = writeVersionStamp(stream, GetSoftwareVersion());
  if (FAILED(hr)) return hr;
  hr = WriteToStream(stream);
  if (SUCCEEDED(hr) && clearDirty) _dirty = false;
  return hr;
}

HRESULT PersistStreamBase::GetSizeMax(ULARGE_INTEGER* size) {
  if (size == nullptr) return E_POINTER;
  const int own = SizeMax();
  // A negative SizeMax counts as zero.
  size->QuadPart = kVersionStampSize + static_cast<std::uint64_t>(own > 0 ? own : 0);
  return S_OK;
}

}  // namespace platform::com
