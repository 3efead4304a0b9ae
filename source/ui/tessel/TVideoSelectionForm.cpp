/*
 * Builds the video selection dialog with two single-selection lists, one by caption and one by
 * address, each filled from a vector of entries that pair a stream index with a text. The status
 * tick rebuilds the vectors and calls RefreshLists, which clears and refills both widgets behind
 * the _refreshing guard, so the selection signals raised by refilling are not taken as clicks. A
 * click or a key move records the list's row and asks the main form to select the panel of that
 * entry's stream.
 */
#include "TVideoSelectionForm.h"

#include <QGroupBox>
#include <QListWidget>
#include <QVBoxLayout>

#include "TMainDataModule.h"
#include "TMultiReceiverMainForm.h"

namespace {

QListWidget* addList(QGroupBox* box, const char* name) {
  auto* list = new QListWidget(box);
  list->setObjectName(name);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  // Each group box gets its own layout holding only its list.
  auto* layout = new QVBoxLayout(box);
  layout->addWidget(list);
  return list;
}

// Fills `list` with the entries' texts and selects `selection` where it
// still reaches; -1 where it no longer does.
void refill(QListWidget* list, const std::vector<TIndexStringEntry>& entries, int& selection) {
  list->clear();
  for (const TIndexStringEntry& entry : entries) list->addItem(entry.Text);
  // For example, a remembered selection of 3 with three entries becomes -1, and setCurrentRow(-1)
  // leaves no current row.
  if (selection >= static_cast<int>(entries.size())) selection = -1;
  list->setCurrentRow(selection);
}

}  // namespace

TVideoSelectionForm::TVideoSelectionForm(TMainDataModule& dataModule)
    : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint),
      SelectAddressGroupBox(new QGroupBox("受信したアドレスから選択", this)),
      SelectAddressList(addList(SelectAddressGroupBox, "SelectAddressList")),
      SelectCaptionGroupBox(new QGroupBox("受信したキャプションから選択", this)),
      SelectCaptionList(addList(SelectCaptionGroupBox, "SelectCaptionList")),
      _dataModule(dataModule) {
  setObjectName("VideoSelectionForm");
  setWindowTitle("ビデオの選択");
  setFixedSize(380, 268);
  SelectAddressGroupBox->setObjectName("SelectAddressGroupBox");
  SelectCaptionGroupBox->setObjectName("SelectCaptionGroupBox");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(SelectAddressGroupBox);
  layout->addWidget(SelectCaptionGroupBox);
  // A click, or a move with the keys (not the current row a list takes
  // when it gets the focus).
  connect(SelectCaptionList, &QListWidget::itemSelectionChanged, this, [this] { SelectCaptionListClick(); });
  // A click on the entry already selected changes no selection, so itemClicked is needed for it to
  // scroll to its panel again.
  connect(SelectCaptionList, &QListWidget::itemClicked, this, [this] { SelectCaptionListClick(); });
  connect(SelectAddressList, &QListWidget::itemSelectionChanged, this, [this] { SelectAddressListClick(); });
  connect(SelectAddressList, &QListWidget::itemClicked, this, [this] { SelectAddressListClick(); });
}

void TVideoSelectionForm::ClearEntries() {
  CaptionEntries.clear();
  AddressEntries.clear();
}

void TVideoSelectionForm::AddCaptionEntry(int index, const QString& text) { CaptionEntries.push_back({index, text}); }

void TVideoSelectionForm::AddAddressEntry(int index, const QString& text) { AddressEntries.push_back({index, text}); }

void TVideoSelectionForm::RemoveStream(int index) {
  // For example, with entries for streams 0, 1 and 2, removing 1 drops its entry and renumbers
  // stream 2's entry to 1 in both vectors.
  for (std::vector<TIndexStringEntry>* entries : {&CaptionEntries, &AddressEntries}) {
    std::erase_if(*entries, [index](const TIndexStringEntry& e) { return e.Index == index; });
    for (TIndexStringEntry& e : *entries) e.Index -= e.Index > index ? 1 : 0;
  }
  RefreshLists();
}

void TVideoSelectionForm::RefreshLists() {
  // clear and setCurrentRow emit itemSelectionChanged, which ListClick ignores while this flag is
  // up.
  _refreshing = true;
  refill(SelectCaptionList, CaptionEntries, CaptionSelection);
  refill(SelectAddressList, AddressEntries, AddressSelection);
  _refreshing = false;
}

void TVideoSelectionForm::SelectCaptionListClick() { ListClick(SelectCaptionList, CaptionEntries, CaptionSelection); }

void TVideoSelectionForm::SelectAddressListClick() { ListClick(SelectAddressList, AddressEntries, AddressSelection); }

void TVideoSelectionForm::ListClick(QListWidget* list, const std::vector<TIndexStringEntry>& entries, int& selection) {
  if (_refreshing) return;
  // currentRow can be -1, and the bounds check then leaves the panels as they are while still
  // remembering the -1.
  selection = list->currentRow();
  if (selection >= 0 && selection < static_cast<int>(entries.size()))
    _dataModule.MainForm.SelectVideoPanel(entries[static_cast<std::size_t>(selection)].Index);
}
