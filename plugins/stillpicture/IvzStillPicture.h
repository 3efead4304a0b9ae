// The still picture's custom interface and class ids. Every method takes the
// filter's settings lock and answers S_OK (E_POINTER for a null
// out-parameter); a getter answers what its setter stored last.
#pragma once

#include "unknown.h"

inline constexpr CLSID CLSID_StillPicture = platform::com::guid("{90E61B81-359C-490E-9B4B-4B64E8E4F949}");
inline constexpr IID IID_IvzStillPicture = platform::com::guid("{9CA34E1E-6AB2-4AF0-B095-10BE64F6B35A}");
inline constexpr CLSID CLSID_StillPictureProp = platform::com::guid("{86A81EBF-8D01-4B5C-A7DC-170DE9185C69}");

// How the picture fills the frame.
enum StillPictureOutputMode : int {
  StillPictureStretch = 0,  // scaled to the whole frame
  StillPictureCentre = 1,   // at its own size, centred (cut or bordered)
  StillPictureFill = 2,     // scaled keeping its shape to cover the frame, the overhang cut
  StillPictureFit = 3,      // scaled keeping its shape to fit the frame, bordered in black
};

class IvzStillPicture : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IvzStillPicture;

  // Resolution code 0..15; 16 keeps the picture's own size (at most
  // 4096 x 4096); others draw 320 x 240. A change while connected asks the
  // graph to reconnect the output.
  virtual HRESULT getOutputVideoResolution(int* code) = 0;
  virtual HRESULT setOutputVideoResolution(int code) = 0;
  // StillPictureOutputMode; other values draw as StillPictureFit.
  virtual HRESULT getOutputMode(int* mode) = 0;
  virtual HRESULT setOutputMode(int mode) = 0;
  // The BMP file shown (a buffer of kFilenameBufferSize bytes). Setting it
  // reads the file at once: only a regular file holding a well-formed BMP
  // is shown; otherwise the frames are grey and the setter answers E_FAIL
  // (the name is kept all the same). Null counts as an empty name.
  virtual HRESULT getFilename(char* buffer) = 0;
  virtual HRESULT setFilename(const char* name) = 0;
  // Frames per second; made at 1 to 60 (stored as given).
  virtual HRESULT getFrameRate(int* rate) = 0;
  virtual HRESULT setFrameRate(int rate) = 0;
  // Light random noise over every frame, as a camera would show.
  virtual HRESULT getNoiseOn(bool* on) = 0;
  virtual HRESULT setNoiseOn(bool on) = 0;

  static constexpr unsigned kFilenameBufferSize = 2048;

 protected:
  ~IvzStillPicture() = default;
};
