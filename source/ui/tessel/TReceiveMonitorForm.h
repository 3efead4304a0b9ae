// The receive monitor: the selected stream's receive rate, frame rate,
// dropped packets, dropped frames and packet size beside the totals of
// every stream that receives. The data module's ReceiveMonitorTimer writes
// the values twice a second while the monitor shows. Not modal, stays on top.
//
// GUI thread only.
#pragma once

#include <QDialog>

class QLabel;
class TMainDataModule;

class TReceiveMonitorForm : public QDialog {
 public:
  explicit TReceiveMonitorForm(TMainDataModule& dataModule);

  // The heading of the selected stream's column: "Video:" and its number
  // counted from 1, greyed while no stream is selected.
  void UpdateVideoLabel();

  QLabel* ReceiveRateLabel;
  QLabel* FrameRateLabel;
  QLabel* DropPacketLabel;
  QLabel* DropFrameLabel;
  QLabel* PacketSizeLabel;
  QLabel* ReceiveRateVideoLabel;
  QLabel* ReceiveRateVideoAllLabel;
  QLabel* ReceiveRateVideoValue;
  QLabel* FrameRateVideoValue;
  QLabel* DropPacketVideoValue;
  QLabel* DropFrameVideoValue;
  QLabel* PacketSizeVideoValue;
  QLabel* ReceiveRateVideoAllValue;
  QLabel* FrameRateVideoAllValue;
  QLabel* DropPacketVideoAllValue;
  QLabel* DropFrameVideoAllValue;

 protected:
  void showEvent(QShowEvent* event) override;  // FormShow
  void hideEvent(QHideEvent* event) override;  // FormHide

 private:
  TMainDataModule& _dataModule;
};
