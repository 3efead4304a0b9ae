// MediaTypePreset: a media type described by seven small codes, with the type
// the codes stand for. Outflux uses one as its accepted input type ("unknown"
// codes are wildcards) and classifies proposed types into fresh presets;
// Influx uses one as the type its pin offers when it does not offer the
// received type.
#pragma once

#include "owned_media_type.h"
#include "PointerRecord.h"  // the pointer stream's subtype

class MediaTypePreset {
 public:
  enum TypeEnum { typeVideo = 0, typeAudio = 1, typePointer = 2, typeAny = 3 };
  enum VideoFormatEnum {
    videoRGB555 = 0, videoRGB24, videoMP42, videoMP43, videoDVSD, videoH261, videoH263, videoMJPEG, videoUnknown
  };
  enum VideoResolutionEnum {
    resSQCIF = 0, resQCIF, resCIF, res160x120, res180x120, res320x240, res360x240, res640x480, res720x480,
    res800x600, res1024x768, res1280x1024, res1600x1200, resHD720p, resHD1080i, resSD480p, resSD480i, resUnknown
  };
  enum AudioFormatEnum { audioMP3 = 0, audioPCM, audioMPEG1, audioUnknown };
  enum AudioFrequencyEnum { freq8000 = 0, freq11025, freq16000, freq22050, freq44100, freq48000, freqUnknown };
  enum AudioStereoEnum { stereo = 0, monaural, stereoUnknown };
  enum AudioBitCountEnum { bits0 = 0, bits8, bits16, bitsUnknown };

  // The defaults (video, "dvsd", 720x480; audio codes MP3, 48 kHz, stereo, 16 bits).
  MediaTypePreset();

  int getType() const { return _type; }
  int getVideoFormat() const { return _videoFormat; }
  int getVideoResolution() const { return _videoResolution; }
  int getAudioFormat() const { return _audioFormat; }
  int getAudioFrequency() const { return _audioFrequency; }
  int getAudioStereo() const { return _audioStereo; }
  int getAudioBitCount() const { return _audioBitCount; }

  // Each stores the code as given (no range test) and rebuilds the type.
  void setType(int v);
  void setVideoFormat(int v);
  void setVideoResolution(int v);
  void setAudioFormat(int v);
  void setAudioFrequency(int v);
  void setAudioStereo(int v);
  void setAudioBitCount(int v);

  const AM_MEDIA_TYPE& getMediaType() const { return _mt.get(); }
  // Copies `mt` and classifies it into codes; false (codes kept) when the copy fails.
  bool assign(const AM_MEDIA_TYPE& mt);

  // Display texts of the codes (empty for an unknown code).
  static const char* videoFormatText(int code);
  static const char* videoResolutionText(int code);
  static const char* audioFormatText(int code);
  static const char* audioFrequencyText(int code);
  static const char* audioStereoText(int code);
  static const char* audioBitCountText(int code);

 private:
  void rebuild();
  void buildVideo();
  void buildAudio();
  void classify();

  OwnedMediaType _mt;
  int _type = typeVideo;
  int _videoFormat = videoDVSD;
  int _videoResolution = res720x480;
  int _audioFormat = audioMP3;
  int _audioFrequency = freq48000;
  int _audioStereo = stereo;
  int _audioBitCount = bits16;
};
