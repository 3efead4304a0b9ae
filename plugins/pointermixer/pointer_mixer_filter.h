// The pointer mixer: copies RGB24 video from its input to its output and
// draws every participant's pointer into it, as each pointer record says:
// its shape (pointer_canvas.h, or an added bitmap) and colour at its
// normalised position within the window, its locus (pointer_locus.h) and its
// phrase while phrase display is on.
//
// Pins: 0 "XForm In" (id "In", RGB24 video), 1 "XForm Out" (id "Out"),
// 2, 3, ... "PointerIn1", "PointerIn2", ...: by direction, input 0 video,
// inputs 1, 2, ... one pointer stream each, output 0. One unconnected
// pointer input is always there: connecting the last one adds the next (at
// most kMaxPointerInputs).
//
// Threads: the video input's streaming thread (Transform, which alone uses
// the phrase font), the pointer streams' threads (ReceivePointerSample),
// the interface's callers and the graph's thread. _settingsLock guards the
// settings, the shapes and the participants' records and loci; m_csFilter
// (then _settingsLock) guards adding pointer inputs. _settingsLock is taken
// last, after m_csFilter or a receive lock.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bitmap.h"
#include "font.h"
#include "IvzPointerMixer.h"
#include "persist_stream_base.h"
#include "CPointerInputPin.h"
#include "pointer_locus.h"
#include "PointerRecord.h"
#include "property_page.h"
#include "transform_filter.h"

class CPointerMixerFilter : public CTransformFilter,
                            public IvzPointerMixer,
                            public platform::com::PersistStreamBase,
                            public ISpecifyPropertyPages,
                            public PointerPinOwner {
 public:
  // Window position and size (4 f32), shape size and phrase font size (2 i32).
  static constexpr int kSavedFieldsSize = 4 * 4 + 2 * 4;
  static constexpr unsigned kMaxPointerInputs = 100;
  static constexpr int kDefaultShapeSize = 16;
  static constexpr int kDefaultPhraseFontSize = 16;

  explicit CPointerMixerFilter(HRESULT* phr = nullptr);
  ~CPointerMixerFilter() override;

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  int GetPinCount() override;
  CBasePin* GetPin(int n) override;
  HRESULT Stop() override;

  HRESULT CheckInputType(const CMediaType* in) override;
  HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override;
  HRESULT GetMediaType(int position, CMediaType* mt) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
  HRESULT Transform(IMediaSample* in, IMediaSample* out) override;

  CCritSec* PointerReceiveLock() override { return &m_csReceive; }
  HRESULT ReceivePointerSample(IMediaSample* sample, CPointerInputPin* pin) override;
  // A pointer input was connected: make the next one when it was the last.
  void PointerInputConnected();

  // IvzPointerMixer
  HRESULT getWindowPosition(float* x, float* y) override;
  HRESULT setWindowPosition(float x, float y) override;
  HRESULT getWindowSize(float* width, float* height) override;
  HRESULT setWindowSize(float width, float height) override;
  HRESULT getShapeSize(int* size) override;
  HRESULT setShapeSize(int size) override;
  HRESULT getPhraseFontSize(int* size) override;
  HRESULT setPhraseFontSize(int size) override;
  HRESULT getNumPointerInput(unsigned* count) override;
  HRESULT getNumPointerShape(unsigned* count) override;
  HRESULT addPointerShape(const char* fileName) override;
  HRESULT removePointerShape(unsigned index) override;
  HRESULT getPointerShapeName(unsigned index, char* buffer) override;
  HRESULT setPointerShapeName(unsigned index, const char* name) override;
  HRESULT getPointerShapeOrigin(unsigned index, int* x, int* y) override;
  HRESULT setPointerShapeOrigin(unsigned index, int x, int y) override;

  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT GetPages(CAUUID* pages) override;

  // Draws the participants' pointers, loci and phrases into a frame (the
  // body of Transform, for tests).
  void drawPointers(const platform::text::BitmapView& frame);

 protected:
  HRESULT WriteToStream(IStream* stream) override;
  HRESULT ReadFromStream(IStream* stream) override;
  int SizeMax() override { return kSavedFieldsSize; }
  DWORD GetSoftwareVersion() override { return 1; }

 private:
  struct Shape {
    std::string name;
    int originX = 0, originY = 0;
    platform::text::Bitmap bitmap;  // empty for the drawn shapes
  };
  struct Participant {
    CPointerInputPin* pin = nullptr;  // owned
    PointerRecord record;
    PointerLocus locus;
    bool seen = false;  // a sample arrived
  };

  // Under m_csFilter: makes the next pointer input; false when it cannot.
  bool addPointerInput();
  // Frame position of a normalised one, within the window; under _settingsLock.
  void toFrame(float nx, float ny, int frameWidth, int frameHeight, int* x, int* y) const;
  void drawPhrase(const platform::text::BitmapView& frame, const char* text, int x, int y,
                  platform::text::Colour colour, int fontSize);

  std::mutex _settingsLock;
  float _windowX = 0, _windowY = 0, _windowWidth = 0, _windowHeight = 0;
  int _shapeSize = kDefaultShapeSize;
  int _phraseFontSize = kDefaultPhraseFontSize;
  std::vector<Shape> _shapes;  // the six drawn shapes, then the added ones
  std::vector<std::unique_ptr<Participant>> _participants;  // one per pointer input
  std::unique_ptr<platform::text::Font> _phraseFont;         // Transform's thread only
  bool _phraseFontFailed = false;
};
