// The file source that plays a video clip or a sound file; the owner
// connects its output and lets intelligent connect insert the parser and
// the decoders.
#pragma once

#include "vzSourceFilter.h"

class IFileSourceFilter;

class GRAPHERY_API vzAsyncReaderFilter : public vzSourceFilter {
  KO_CLASS_INFO(vzAsyncReaderFilter, vzSourceFilter)

 public:
  // Friendly name "Async Reader"; invalid when the file source cannot be
  // created or does not open files.
  explicit vzAsyncReaderFilter(const koString& name);

  // Opens the file; false when it cannot be opened or the wrapper is invalid.
  bool load(const koString& fileName);

 protected:
  ~vzAsyncReaderFilter() override;

 private:
  IFileSourceFilter* _fileSource = nullptr;  // null when invalid
};
