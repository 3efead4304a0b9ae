// The format transformer's control interface and class ids, for the filter
// wrapper and the property page.
//
// Every method returns S_OK and runs under the filter's lock; threads: any.
// Resolution codes are those of VideoResolutionEnum (16: any size on the
// input, the input's size on the output); colour codes those of
// VideoColorEnum (0 RGB8, 1 RGB555, 2 RGB565, 3 RGB24, 4 any).
#pragma once

#include "unknown.h"

inline constexpr CLSID CLSID_Reshaper = platform::com::guid("{72AE0C79-3FEF-4529-A029-56B2C58E59E1}");
inline constexpr CLSID CLSID_ReshaperProp = platform::com::guid("{630FDE0D-0895-4C2B-961E-960997753C37}");
inline constexpr IID IID_IvzReshaper = platform::com::guid("{4073C6BC-9BFD-4A07-A1CE-A81147CEC8F4}");
inline constexpr IID IID_IvzReshaperFrameSize = platform::com::guid("{0F570C1F-03DF-4D22-802B-2086B05BA89E}");

class IvzReshaper : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IvzReshaper;

  // The accepted input size; a change reconnects the input.
  virtual HRESULT getInputVideoResolution(int* code) = 0;
  virtual HRESULT setInputVideoResolution(int code) = 0;
  virtual HRESULT resetInputVideoResolution() = 0;  // 16
  // The accepted input colour format; a change reconnects input and output.
  virtual HRESULT getInputVideoColor(int* code) = 0;
  virtual HRESULT setInputVideoColor(int code) = 0;
  virtual HRESULT resetInputVideoColor() = 0;  // 4
  // The output size; a change reconnects the output.
  virtual HRESULT getOutputVideoResolution(int* code) = 0;
  virtual HRESULT setOutputVideoResolution(int code) = 0;
  virtual HRESULT resetOutputVideoResolution() = 0;  // 0
  // What the connected input and output are: the table code of the input's
  // size (16 when none or not in the table), of its colour format (4 when
  // none), and of the output size.
  virtual HRESULT getActualInputVideoResolution(int* code) = 0;
  virtual HRESULT getActualInputVideoColor(int* code) = 0;
  virtual HRESULT getActualOutputVideoResolution(int* code) = 0;

 protected:
  ~IvzReshaper() = default;
};

// An output frame size of any width and height, for pictures whose size is in
// no entry of the table: set, it stands for the output resolution code (the
// code is kept). Neither saved with the filter nor on its page. Every method
// returns S_OK and runs under the filter's lock; threads: any.
class IvzReshaperFrameSize : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IvzReshaperFrameSize;

  // 1 to 16384 each; anything else (0 x 0) goes back to the code. A change
  // reconnects the output.
  virtual HRESULT setOutputVideoSize(int width, int height) = 0;
  // The size set; 0 x 0 when none.
  virtual HRESULT getOutputVideoSize(int* width, int* height) = 0;
  // The size the output gives now: the size set, else the code's, else (any
  // size) the connected input's; 0 x 0 when none is known.
  virtual HRESULT getActualOutputVideoSize(int* width, int* height) = 0;

 protected:
  ~IvzReshaperFrameSize() = default;
};
