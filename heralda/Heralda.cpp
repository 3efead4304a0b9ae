/*
 * Gives a fresh status record the values a receiver assumes before any message arrives: every
 * switch and integer 0, the address as koString constructs it by default, and audioOn 1, so a
 * record decoded without the audio byte reads as with audio. Copying and destruction are
 * memberwise.
 */
#include "Heralda.h"

Heralda::Heralda()
    : directVideoModeOn(0),
      dvInterleavedModeOn(0),
      focusDisplay(0),
      partialZoomOutputVideoResolution(0),
      bulgelensOutputVideoResolution(0),
      bulgelensMaskType(0),
      bulgelensMaskWidth(0),
      bulgelensMaskHeight(0),
      imageCompoundMainVideoResolution(0),
      imageCompoundMaskType(0),
      imageCompoundBlendingType(0),
      audioOn(1),
      imageCompoundMainVideoWidth(0),
      imageCompoundMainVideoHeight(0) {}

Heralda::Heralda(const Heralda& other) = default;
Heralda& Heralda::operator=(const Heralda& other) = default;
Heralda::~Heralda() = default;
