/*
 * Turns short reads and writes into failures, because readBytes and writeBytes demand the full
 * count. GUIDs travel in their 16-byte form through guidToBytes and guidFromBytes.
 */
#include "stream_io.h"

namespace platform::com {

HRESULT readBytes(IStream* stream, void* data, ULONG size) {
  if (stream == nullptr) return E_POINTER;
  ULONG read = 0;
  const HRESULT hr = stream->Read(data, size, &read);
  if (FAILED(hr)) return hr;
  // A stream that ends early answers S_FALSE, which is not a failure, so the count check turns it
  // into STG_E_READFAULT.
  return read == size ? S_OK : STG_E_READFAULT;
}

HRESULT writeBytes(IStream* stream, const void* data, ULONG size) {
  if (stream == nullptr) return E_POINTER;
  ULONG written = 0;
  const HRESULT hr = stream->Write(data, size, &written);
  if (FAILED(hr)) return hr;
  return written == size ? S_OK : STG_E_WRITEFAULT;
}

HRESULT readGuid(IStream* stream, GUID* value) {
  std::uint8_t b[kGuidByteSize];
  const HRESULT hr = readBytes(stream, b, sizeof b);
  // On failure, value is left untouched.
  if (SUCCEEDED(hr)) *value = guidFromBytes(b);
  return hr;
}

HRESULT writeGuid(IStream* stream, const GUID& value) {
  const auto b = guidToBytes(value);
  return writeBytes(stream, b.data(), static_cast<ULONG>(b.size()));
}

}  // namespace platform::com
