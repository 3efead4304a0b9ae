// Small helpers shared by the wrappers: creating filters by class id,
// releasing interfaces, and bounded copies of texts out of fixed buffers.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

#include "koString.h"
#include "media.h"

namespace graphery {

template <typename I>
void safeRelease(I*& p) {
  if (p) p->Release();
  p = nullptr;
}

// Creates a filter in-process; null on failure.
IBaseFilter* createFilter(const CLSID& clsid);

// Creates the filter `clsid` and asks it for I. On any failure both the
// filter and the answer are null.
template <typename I>
I* createWithInterface(const CLSID& clsid, IBaseFilter*& filter) {
  filter = createFilter(clsid);
  if (!filter) return nullptr;
  void* answer = nullptr;
  if (FAILED(filter->QueryInterface(I::iid, &answer)) || !answer) {
    safeRelease(filter);
    return nullptr;
  }
  return static_cast<I*>(answer);
}

// The text in `buffer` up to its terminator, never past `size` bytes.
inline koString textOf(const char* buffer, std::size_t size) {
  return koString(std::string(buffer, strnlen(buffer, size)).c_str());
}

// One shared empty text, for getters that answer a reference.
const koString& emptyText();

// The text's characters, or null for the empty text.
inline const char* textOrNull(const koString& text) { return text.isEmpty() ? nullptr : text.c_str(); }
// The text's characters, or "" for the empty text.
inline const char* textOrEmpty(const koString& text) { return text.isEmpty() ? "" : text.c_str(); }

std::u16string toWide(const koString& text);
koString fromWide(const WCHAR* text);

}  // namespace graphery

namespace graphery {

// Calls a getter slot with a local that starts as `fallback`; `fallback`
// without the interface.
template <typename I, typename T>
T ask(I* iface, HRESULT (I::*method)(T*), T fallback) {
  T value = fallback;
  if (iface) (iface->*method)(&value);
  return value;
}

// Calls a setter slot; nothing without the interface.
template <typename I, typename... P, typename... A>
void tell(I* iface, HRESULT (I::*method)(P...), A&&... args) {
  if (iface) (iface->*method)(static_cast<P>(args)...);
}

}  // namespace graphery
