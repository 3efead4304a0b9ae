// The custom interface of the overlay mixer, with its class ids and the
// enumerations its values take. Every method answers S_OK and runs under the
// filter's settings lock; a setter given the stored value does nothing.
#pragma once

#include "unknown.h"

inline constexpr CLSID CLSID_Layerblend = platform::com::guid("{C65C2248-FED6-4977-9364-115E7626B6ED}");
inline constexpr IID IID_IvzLayerblend = platform::com::guid("{DEC92EFC-4F94-4C70-86A1-F529D58A1397}");
inline constexpr CLSID CLSID_LayerblendProp = platform::com::guid("{0ABF774B-2E6C-4967-B31A-4CB07FA0B036}");

// Where the output's segment and pace come from.
enum TimestampSourceEnum : int { TimestampSourceBase = 0, TimestampSourceAdded = 1, TimestampSourceOwn = 2 };
enum MaskTypeEnum : int { MaskTypeRectangle = 0, MaskTypeOval = 1, MaskTypeCheckers = 2 };
enum BlendingTypeEnum : int { BlendingTypeSimple = 0, BlendingTypeBlending = 1 };

class IvzLayerblend : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IvzLayerblend;
  virtual HRESULT getTimestampSource(int* source) = 0;
  // Also asks the graph to reconnect the output.
  virtual HRESULT setTimestampSource(int source) = 0;
  virtual HRESULT getTimestampZero(bool* zero) = 0;
  virtual HRESULT setTimestampZero(bool zero) = 0;
  virtual HRESULT getTimestampOffset(int* offset) = 0;
  virtual HRESULT setTimestampOffset(int offset) = 0;
  virtual HRESULT getFrameRate(int* rate) = 0;
  // Clamped to 1..60 frames per second.
  virtual HRESULT setFrameRate(int rate) = 0;
  virtual HRESULT getMask(int* mask) = 0;
  virtual HRESULT setMask(int mask) = 0;
  virtual HRESULT getBlending(int* blending) = 0;
  virtual HRESULT setBlending(int blending) = 0;
  // Top-left corner of the added video, pixels from the left and the top.
  virtual HRESULT getPosition(int* x, int* y) = 0;
  virtual HRESULT setPosition(int x, int y) = 0;
  virtual HRESULT getPointerInDisable(bool* disable) = 0;
  virtual HRESULT setPointerInDisable(bool disable) = 0;
  virtual HRESULT getGridSize(int* x, int* y) = 0;
  // Each clamped to 2..20 (compared unsigned: a negative value becomes 20).
  virtual HRESULT setGridSize(int x, int y) = 0;

 protected:
  ~IvzLayerblend() = default;
};
