/*
 * Creates the file source by class id, asking for its file-loading interface, and adopts the
 * filter as this wrapper's filter. load then opens a file by name through that interface.
 */
#include "vzAsyncReaderFilter.h"

#include "src/com_helpers.h"

namespace {
constexpr CLSID CLSID_AsyncReader = platform::com::guid("{E436EBB5-524F-11CE-9F53-0020AF0BA770}");
}  // namespace

vzAsyncReaderFilter::vzAsyncReaderFilter(const koString& name) : vzSourceFilter("Async Reader", name) {
  IBaseFilter* filter = nullptr;
  _fileSource = graphery::createWithInterface<IFileSourceFilter>(CLSID_AsyncReader, filter);
  adoptFilter(filter);
}

vzAsyncReaderFilter::~vzAsyncReaderFilter() { graphery::safeRelease(_fileSource); }

bool vzAsyncReaderFilter::load(const koString& fileName) {
  if (!_fileSource) return false;
  const std::u16string wide = graphery::toWide(fileName);
  // The name is converted to UTF-16 and passed with a null media type. Any failing HRESULT becomes
  // false.
  return SUCCEEDED(_fileSource->Load(wide.c_str(), nullptr));
}
