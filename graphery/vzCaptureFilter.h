// A capture device handed out by vzFilterEnumerator: the indexes of its
// capture and preview pins and whether it is an analog video decoder or a
// DV camcorder, all fixed when it is made.
#pragma once

#include "vzSourceFilter.h"

class GRAPHERY_API vzCaptureFilter : public vzSourceFilter {
  KO_CLASS_INFO(vzCaptureFilter, vzSourceFilter)

 public:
  int getCapturePinIndex() const { return _capturePinIndex; }
  int getPreviewPinIndex() const { return _previewPinIndex; }
  bool isAnalogVideo() const { return _analogVideo; }
  bool isDigitalVideo() const { return _digitalVideo; }

  // Suggests allocator properties to output pin outputPin; nothing when the
  // pin does not negotiate buffers.
  void setAllocatorProperties(unsigned outputPin, long buffers, long bufferSize, long alignment, long prefix);
  // The pin's allocator properties; untouched when it does not negotiate.
  void getAllocatorProperties(unsigned outputPin, long& buffers, long& bufferSize, long& alignment,
                              long& prefix) const;

 protected:
  friend class vzFilterEnumerator;
  // Adopts `filter`; both names are `friendlyName`.
  vzCaptureFilter(IBaseFilter* filter, const koString& friendlyName);

 private:
  int _getCategoryPinIndex(bool capture) const;

  int _capturePinIndex = -1;
  int _previewPinIndex = -1;
  bool _analogVideo = false;
  bool _digitalVideo = false;
};
