// Walks one category of the system device enumerator and hands out each
// device or codec instantiated and wrapped: capture devices as
// vzCaptureFilter, compressors as vzEncoderFilter, audio renderers as
// vzAudioRenderFilter.
//
// Threads: used by one thread, which has started COM.
#pragma once

#include "graphery_export.h"
#include "koObject.h"
#include "koObjectPtr.h"
#include "vzFilter.h"

class ICreateDevEnum;
class IEnumMoniker;

class GRAPHERY_API vzFilterEnumerator : public koObject {
  KO_CLASS_INFO(vzFilterEnumerator, koObject)

 public:
  enum CategoryEnum {
    VideoInputDeviceCategory = 0,
    VideoCompressorCategory = 1,
    AudioInputDeviceCategory = 2,
    AudioCompressorCategory = 3,
    AudioRendererCategory = 4,
  };

  // Opens the category; one that cannot be opened simply yields nothing.
  explicit vzFilterEnumerator(CategoryEnum category);
  vzFilterEnumerator(const vzFilterEnumerator&) = delete;
  vzFilterEnumerator& operator=(const vzFilterEnumerator&) = delete;

  // Empties out, then gives the next device; false at the end of the list.
  // A device that cannot be created or tells no friendly name is skipped,
  // and so is one named "Audio Source".
  bool nextFilter(koObjectPtr<vzFilter>& out);
  // Starts the list again from the first device.
  void reset();

 protected:
  ~vzFilterEnumerator() override;

 private:
  CategoryEnum _category;
  ICreateDevEnum* _deviceEnumerator = nullptr;  // null when unavailable
  IEnumMoniker* _monikers = nullptr;            // null when unavailable or empty
};
