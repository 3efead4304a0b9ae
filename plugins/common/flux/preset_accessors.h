// The getters and setters of the multicast plug-ins' control interfaces
// (IvzOutflux, IvzInflux), written once for both.
#pragma once

#include "MediaTypePreset.h"

// A getter's answer pointer: E_POINTER when it is null.
#define VZ_OUT(p)                                                       \
  if ((p) == nullptr) return E_POINTER

// Class::get<Name>(int*) and Class::set<Name>(int) of one preset code: the
// getter answers `preset`.get<Method>(), the setter hands the change of that
// code (a callable taking MediaTypePreset&) to Class::setPresetCode.
#define VZ_PRESET(Class, Name, Method, preset)                          \
  HRESULT Class::get##Name(int* code) {                                 \
    VZ_OUT(code);                                                       \
    *code = (preset).get##Method();                                     \
    return S_OK;                                                        \
  }                                                                     \
  HRESULT Class::set##Name(int code) {                                  \
    setPresetCode([code](MediaTypePreset& p) { p.set##Method(code); }); \
    return S_OK;                                                        \
  }

// The getters and setters of all seven codes.
#define VZ_PRESETS(Class, preset)                                       \
  VZ_PRESET(Class, MediaType, Type, preset)                             \
  VZ_PRESET(Class, VideoFormat, VideoFormat, preset)                    \
  VZ_PRESET(Class, VideoResolution, VideoResolution, preset)            \
  VZ_PRESET(Class, AudioFormat, AudioFormat, preset)                    \
  VZ_PRESET(Class, AudioFrequency, AudioFrequency, preset)              \
  VZ_PRESET(Class, AudioStereo, AudioStereo, preset)                    \
  VZ_PRESET(Class, AudioBitCount, AudioBitCount, preset)
