// The desk's video selection dialog: the streams that receive, listed by
// their caption and by their address; a click on an entry scrolls that
// stream's panel into view and selects it. The status tick refills both
// lists once a second (ClearEntries, Add...Entry, RefreshLists); the
// position last clicked in a list stays selected while the list still
// reaches it. Not modal, stays on top.
//
// GUI thread only.
#pragma once

#include <QDialog>
#include <QString>

#include <vector>

class QGroupBox;
class QListWidget;
class TMainDataModule;

// A stream's index and a text of it (a caption or an address).
struct TIndexStringEntry {
  int Index;
  QString Text;
};

class TVideoSelectionForm : public QDialog {
 public:
  explicit TVideoSelectionForm(TMainDataModule& dataModule);

  void ClearEntries();
  void AddCaptionEntry(int index, const QString& text);
  void AddAddressEntry(int index, const QString& text);
  // Both list boxes from the entries, with the remembered positions.
  void RefreshLists();
  // Stream `index` was removed: its entries go, later streams' move down
  // by one, so that a click before the next refill selects the stream its
  // entry names.
  void RemoveStream(int index);

  QGroupBox* SelectAddressGroupBox;
  QListWidget* SelectAddressList;
  QGroupBox* SelectCaptionGroupBox;
  QListWidget* SelectCaptionList;

  std::vector<TIndexStringEntry> CaptionEntries;
  std::vector<TIndexStringEntry> AddressEntries;
  int CaptionSelection = -1;  // the position last clicked in each list
  int AddressSelection = -1;

 private:
  void SelectCaptionListClick();
  void SelectAddressListClick();
  // Remembers the list's position and selects the panel of its entry.
  void ListClick(QListWidget* list, const std::vector<TIndexStringEntry>& entries, int& selection);

  TMainDataModule& _dataModule;
  bool _refreshing = false;  // RefreshLists selects without it counting as a click
};
