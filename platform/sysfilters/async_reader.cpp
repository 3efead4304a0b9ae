/*
 * Implements a source filter with one output pin that carries no samples. Load turns the UTF-16
 * name into a UTF-8 path, opens it through MediaFile and keeps the open file and the name under
 * the filter lock. The pin offers only a MEDIATYPE_Stream type and refuses to connect until a file
 * is loaded. A downstream filter takes the file itself through IVzFileSourcePin::file, which
 * forwards to the filter's locked file(). Load must come before connection and is refused once the
 * pin is connected, so the file a connected peer reads stays the same.
 */
#include "async_reader.h"

#include <cstring>

#include "media_file.h"
#include "runtime.h"

namespace platform::sysfilters {
namespace {

// Longest accepted name in UTF-16 code units, checked in Load before conversion; a longer name
// gets E_INVALIDARG.
constexpr std::size_t kMaxNameLength = 4096;

// UTF-16 to UTF-8; false on a broken surrogate pair.
bool toUtf8(std::u16string_view in, std::string& out) {
  // The output is cleared first, so on failure it holds only the text converted so far.
  out.clear();
  for (std::size_t i = 0; i < in.size(); ++i) {
    std::uint32_t c = in[i];
    // A high surrogate must be followed by a low one, and the pair folds into one code point: D83D
    // DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written below as the four bytes F0 9F
    // 98 80.
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= in.size() || in[i + 1] < 0xDC00 || in[i + 1] > 0xDFFF) return false;
      c = 0x10000 + ((c - 0xD800) << 10) + (in[++i] - 0xDC00);
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      // A low surrogate with no high one before it.
      return false;
    }
    // Pairs reach at most 0x10FFFF, so four bytes is the longest form written.
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return true;
}

}  // namespace

CAsyncReaderPin::CAsyncReaderPin(CAsyncReader* filter, CCritSec* lock, HRESULT* phr)
    : CBaseOutputPin("Async reader output", filter, lock, phr, u"Output"), _reader(filter) {}

HRESULT CAsyncReaderPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IVzFileSourcePin) return GetInterface(static_cast<IVzFileSourcePin*>(this), ppv);
  return CBaseOutputPin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CAsyncReaderPin::CheckMediaType(const CMediaType* mt) {
  // Only the major type is checked; any subtype or format passes.
  return mt && *mt->Type() == MEDIATYPE_Stream ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CAsyncReaderPin::GetMediaType(int position, CMediaType* mt) {
  if (position < 0) return E_INVALIDARG;
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  // No type is offered before Load has opened a file.
  if (!_reader->file()) return VFW_E_NOT_CONNECTED;
  mt->InitMediaType();
  mt->SetType(&MEDIATYPE_Stream);
  mt->SetSubtype(&MEDIASUBTYPE_None);
  mt->SetFormatType(&FORMAT_None);
  return S_OK;
}

HRESULT CAsyncReaderPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  // No samples travel here; one small buffer satisfies the allocator.
  request->cBuffers = 1;
  // The properties the allocator actually grants are not checked.
  request->cbBuffer = 1;
  ALLOCATOR_PROPERTIES actual{};
  return allocator->SetProperties(request, &actual);
}

HRESULT CAsyncReaderPin::CheckConnect(IPin* pin) {
  const HRESULT hr = CBaseOutputPin::CheckConnect(pin);
  if (FAILED(hr)) return hr;
  // Beyond the base checks, connecting needs a loaded file, since the peer reads it through
  // file().
  return _reader->file() ? S_OK : VFW_E_NO_ACCEPTABLE_TYPES;
}

std::shared_ptr<MediaFile> CAsyncReaderPin::file() { return _reader->file(); }

CAsyncReader::CAsyncReader(HRESULT* phr) : CBaseFilter("File Source (Async.)", nullptr, &_lock, CLSID_AsyncReader) {
  HRESULT hr = S_OK;
  _pin = std::make_unique<CAsyncReaderPin>(this, &_lock, &hr);
  // The pin's constructor reports through hr; phr is written only on failure and may be null.
  if (phr && FAILED(hr)) *phr = hr;
}

CAsyncReader::~CAsyncReader() = default;

HRESULT CAsyncReader::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IFileSourceFilter) return GetInterface(static_cast<IFileSourceFilter*>(this), ppv);
  return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

CBasePin* CAsyncReader::GetPin(int n) { return n == 0 ? _pin.get() : nullptr; }

HRESULT CAsyncReader::Load(LPCOLESTR fileName, const AM_MEDIA_TYPE*) {
  if (!fileName) return E_POINTER;
  const std::u16string_view name(fileName, std::char_traits<char16_t>::length(fileName));
  std::string path;
  // Length check and conversion run before the lock is taken; a broken surrogate pair also gives
  // E_INVALIDARG.
  if (name.size() > kMaxNameLength || !toUtf8(name, path)) return E_INVALIDARG;
  CAutoLock lock(&_lock);
  // A connected peer may already hold the current file, so it is not replaced while connected.
  if (_pin->IsConnected()) return VFW_E_ALREADY_CONNECTED;
  MediaFile::Error error = MediaFile::Error::None;
  auto file = MediaFile::openLocal(path, &error);
  // The file and name are stored only on success; a failed Load keeps whatever was loaded before.
  switch (error) {
    case MediaFile::Error::None:
      break;
    case MediaFile::Error::NotFound:
      return HRESULT_FROM_WIN32(2);  // ERROR_FILE_NOT_FOUND
    case MediaFile::Error::NotRegularFile:
    case MediaFile::Error::Unreadable:
      return E_ACCESSDENIED;
  }
  _file = std::move(file);
  _name = name;
  return S_OK;
}

HRESULT CAsyncReader::GetCurFile(LPOLESTR* fileName, AM_MEDIA_TYPE* mt) {
  if (!fileName) return E_POINTER;
  CAutoLock lock(&_lock);
  *fileName = nullptr;
  if (!_file) return E_FAIL;
  // The copy includes the terminating NUL and comes from CoTaskMemAlloc, so the caller frees it
  // with CoTaskMemFree.
  auto* copy = static_cast<char16_t*>(CoTaskMemAlloc((_name.size() + 1) * sizeof(char16_t)));
  if (!copy) return E_OUTOFMEMORY;
  std::memcpy(copy, _name.c_str(), (_name.size() + 1) * sizeof(char16_t));
  *fileName = copy;
  if (mt) {
    CMediaType stream;
    _pin->GetMediaType(0, &stream);
    *mt = stream;  // the holder frees it
    // stream gives up its format block, now shared with *mt, before stream is destroyed.
    stream.pbFormat = nullptr;
    stream.cbFormat = 0;
  }
  return S_OK;
}

std::shared_ptr<MediaFile> CAsyncReader::file() {
  CAutoLock lock(&_lock);
  // Returns a shared copy under the lock, so the file stays open for a reader even if a later Load
  // replaces _file.
  return _file;
}

}  // namespace platform::sysfilters
