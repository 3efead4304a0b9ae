// The transmission monitor: the remote sender's send rate (kbit/s, k =
// 1024) and frame rate of its main video, sub video, audio and pointer
// streams, written by the data module's monitor timer, which runs only
// while this window shows.
//
// GUI thread only.
#pragma once

#include <QWidget>

class QLabel;

class TTransmissionMonitorForm : public QWidget {
 public:
  explicit TTransmissionMonitorForm(QWidget* owner = nullptr);

  QLabel* SendRateLabel;
  QLabel* FrameRateLabel;
  QLabel* SendRateVideoMainLabel;
  QLabel* SendRateVideoSubLabel;
  QLabel* SendRateAudioLabel;
  QLabel* SendRatePointerLabel;
  QLabel* SendRateVideoMainValue;
  QLabel* SendRateVideoSubValue;
  QLabel* SendRateAudioValue;
  QLabel* SendRatePointerValue;
  QLabel* FrameRateVideoMainValue;
  QLabel* FrameRateVideoSubValue;
  QLabel* FrameRateAudioValue;
  QLabel* FrameRatePointerValue;

 protected:
  // FormShow starts the monitor timer; hiding (closing) stops it.
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
};
