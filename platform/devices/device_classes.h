// Class identifiers of the renderers and capture devices.
#pragma once

#include "guid.h"

inline constexpr CLSID CLSID_VideoRenderer = platform::com::guid("{70E102B0-5556-11CE-97C0-00AA0055595A}");
inline constexpr CLSID CLSID_VideoRendererDefault = platform::com::guid("{6BC1CFFA-8FC1-4261-AC22-CFB4CC38DB50}");
// Ours: the ALSA audio renderer, the V4L2 and ALSA capture filters.
inline constexpr CLSID CLSID_AlsaAudioRenderer = platform::com::guid("{3F9B6C1E-5A27-4C8D-9E61-2B7D04A9C5F3}");
inline constexpr CLSID CLSID_V4l2VideoCapture = platform::com::guid("{8C2E41D7-0B6A-4F35-A1D8-5E93C7F02B64}");
inline constexpr CLSID CLSID_AlsaAudioCapture = platform::com::guid("{D15A7E30-96C4-4B2F-8A03-71E6B9D48C25}");
