#include "TErrorMessageForm.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "vzLanguage.h"

TErrorMessageForm::TErrorMessageForm(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint), ErrorMessageMemo(new QPlainTextEdit(this)) {
  setObjectName("ErrorMessageForm");
  setWindowTitle("Error");
  resize(285, 244);
  ErrorMessageMemo->setReadOnly(true);
  ErrorMessageMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  ErrorMessageMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ErrorMessageMemo->setTabStopDistance(ErrorMessageMemo->fontMetrics().horizontalAdvance(' ') * 8);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(ErrorMessageMemo);
}

QString TErrorMessageForm::lineOf(std::size_t entry) const {
  return _kindNames[static_cast<std::size_t>(_kinds[entry])] + ":\t" + _texts[entry];
}

void TErrorMessageForm::AddErrorMessage(int count, int kind, const QString& text) {
  if (count == _lastCount || kind < 0 || kind >= kKinds) return;
  if (!isVisible()) show();
  _lastCount = count;
  _kinds.push_back(kind);
  _texts.push_back(text);
  ErrorMessageMemo->appendPlainText(lineOf(_kinds.size() - 1));
}

void TErrorMessageForm::SetKindName(int kind, const QString& name) {
  if (kind >= 0 && kind < kKinds) _kindNames[static_cast<std::size_t>(kind)] = name;
}

void TErrorMessageForm::UpdateMessages() {
  ErrorMessageMemo->clear();
  for (std::size_t i = 0; i < _kinds.size(); ++i) ErrorMessageMemo->appendPlainText(lineOf(i));
}

QStringList TErrorMessageForm::GetLines() const {
  QStringList lines = ErrorMessageMemo->toPlainText().split('\n');
  if (lines.size() == 1 && lines[0].isEmpty()) lines.clear();
  return lines;
}

void TErrorMessageForm::addTexts(vzLanguage& language, TErrorMessageForm* form) {
  struct Kind {
    int kind;
    const char* key;
    const char* ja;
    const char* en;
  };
  static constexpr Kind kKindNames[] = {
      {1, "emf_T_WRONG_CAPTURE", "未対応のキャプチャです。", "Not Supported Capture"},
      {2, "emf_T_WRONG_ENCODER", "未対応のエンコーダーです。", "Not Supported Encoder"},
      {3, "emf_T_WRONG_MEDIATYPE", "未対応のメディアタイプです。", "Not Supported Media Type"},
      {4, "emf_T_NOTFOUND_DECODER", "デコーダが見つかりません。", "Decoder is Not Found"},
      {5, "emf_T_UNEXPECTED", "予期しないエラー", "Unexpected Error"},
  };
  language.addWindowTitle("emfCaption", "エラーメッセージ", "Error Messages", form);
  for (const Kind& k : kKindNames)
    language.addText(k.key, k.ja, k.en, [form, kind = k.kind](const QString& s) { form->SetKindName(kind, s); });
  language.addAfterApply([form] { form->UpdateMessages(); });
}
