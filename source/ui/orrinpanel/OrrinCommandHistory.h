// The sender panel's command history: the commands given to the remote
// sender, newest first, between the operation menu's two markers (at most
// 20 after each opening of the menu). Most entries execute a data-module
// action again; the replay entries below carry their own argument (a
// settings-file path, a source or encoder index) in their caption and tag;
// a source or encoder entry selects its index only while the sender still
// lists the entry's name there.
//
// Kinds and prefixes: 0 to 13 take message 16 + kind of the current
// language ("DW_SHOW" ... "DW_AUDIOENCODER"); -1 has no prefix.
//
// GUI thread only.
#pragma once

#include "vzCommandHistory.h"

class OrrinCommandHistory : public vzCommandHistory {
 public:
  static constexpr int kCapacity = 20;
  enum Kind {
    KindNone = -1,
    KindShow = 0,
    KindFocusDisplay = 1,
    KindMulticast = 2,
    KindSource = 3,
    KindResolution = 4,
    KindTransmissionRate = 5,
    KindTransmissionCount = 6,
    KindReadIniFile = 7,
    KindWriteIniFile = 8,
    KindEncoder = 9,
    KindVideoSource = 10,
    KindAudioSource = 11,
    KindVideoEncoder = 12,
    KindAudioEncoder = 13,
  };

  OrrinCommandHistory(QAction* beginMarker, QAction* endMarker);

  QString getKindText(int kind) override;

  void addReadIniFile(const QString& path);
  void addWriteIniFile(const QString& path);
  // `index` is the engine's index of the source or encoder.
  void addVideoSource(int index, const QString& caption) { addSelection(KindVideoSource, index, caption); }
  void addAudioSource(int index, const QString& caption) { addSelection(KindAudioSource, index, caption); }
  void addVideoEncoder(int index, const QString& caption) { addSelection(KindVideoEncoder, index, caption); }
  void addAudioEncoder(int index, const QString& caption) { addSelection(KindAudioEncoder, index, caption); }

 private:
  // A replay entry that selects engine entry `index` of the list of `kind`
  // (KindVideoSource to KindAudioEncoder).
  void addSelection(int kind, int index, const QString& caption);
  // The replay handlers; `sender` is the entry's own action.
  void onReadIniFile(Action& sender);
  void onWriteIniFile(Action& sender);
  void onSelection(Action& sender, int kind);
};
