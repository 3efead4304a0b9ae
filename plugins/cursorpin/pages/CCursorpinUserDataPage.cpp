/*
 * Edits the filter's user data as plain text. readSettings copies the filter's bytes into a zeroed
 * buffer and clamps the reported length, buildWidget shows the buffer as UTF-8, each edit rewrites
 * the buffer and marks the page changed, and writeSettings hands buffer and length back unchanged.
 */
#include "CCursorpinUserDataPage.h"

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstring>

CCursorpinUserDataPage::CCursorpinUserDataPage() : CursorpinPage(u"ユーザデータ") {}

void CCursorpinUserDataPage::readSettings(IvzCursorpin* filter) {
  // Zeroing first means any bytes the filter leaves unwritten read as zero, so the text shown
  // later ends where the data ends.
  std::memset(_data, 0, sizeof _data);
  filter->getUserData(_data, &_length);
  // Clamps the reported length so writeSettings never passes more bytes than the buffer holds.
  _length = std::min(_length, PointerRecord::kUserDataSize);
}

void CCursorpinUserDataPage::writeSettings(IvzCursorpin* filter) { filter->setUserData(_data, _length); }

QWidget* CCursorpinUserDataPage::buildWidget(QWidget* parent) {
  auto* page = new QWidget(parent);
  auto* layout = new QVBoxLayout(page);
  auto* group = new QGroupBox(QString("ユーザデータ (最大%1文字)").arg(PointerRecord::kUserDataSize), page);
  group->setObjectName("1045");
  auto* inner = new QVBoxLayout(group);
  auto* edit = new QPlainTextEdit(group);
  edit->setObjectName("1046");
  // The stored bytes as text, up to the first zero byte.
  const auto* bytes = reinterpret_cast<const char*>(_data);
  // strnlen is bounded by the buffer, so a buffer with no zero byte shows all its bytes.
  edit->setPlainText(QString::fromUtf8(bytes, static_cast<qsizetype>(strnlen(bytes, sizeof _data))));
  inner->addWidget(edit);
  layout->addWidget(group);
  QObject::connect(edit, &QPlainTextEdit::textChanged, context(), [this, edit] {
    // The text is cut by characters before conversion; multibyte characters can still exceed the
    // byte limit, which the next step cuts.
    const std::string text = edit->toPlainText().left(kMaxEditCharacters).toStdString();
    // The text with its zero byte, cut to 256 bytes (a long text keeps no terminator).
    _length = static_cast<std::uint32_t>(std::min<std::size_t>(text.size() + 1, PointerRecord::kUserDataSize));
    // Clears the old bytes so a shorter text leaves no tail of the previous one; "abc" gives a
    // length of 4.
    std::memset(_data, 0, sizeof _data);
    std::memcpy(_data, text.c_str(), _length);
    setDirty();
  });
  return page;
}
