/*
 * Implements the flat-interface helpers over the global SenderMainForm, which may be null. Each
 * query treats a missing form as answered, with no watch and no sender gone. Registry values and
 * menu captions are handled without the form.
 */
#include "panel_flat.h"

#include "TSenderMainForm.h"
#include "orrin_flat.h"
#include "orrinpanel_forms.h"
#include "signal_end.h"

namespace orrinpanel {

QString fromFlat(const char* text) { return text != nullptr ? QString::fromUtf8(text) : QString(); }

bool lastCallAnswered() { return SenderMainForm == nullptr || !SenderMainForm->NoResponse; }

platform::gui::AnswerWatch* answers() { return SenderMainForm != nullptr ? &SenderMainForm->Answers : nullptr; }

bool goOnAsking() { return lastCallAnswered() && !platform::gui::SignalEnd::pending(); }

bool senderGone() { return SenderMainForm != nullptr && SenderMainForm->NoResponse && SenderMainForm->Answers.gone(); }

QString readRegistry(const char* key, const QString& defaultValue) {
  // Zeroed, so the value reads as empty unless the call fills it.
  char value[VZ_FLAT_REGISTRY_VALUE_SIZE] = {};
  OrrinReadRegistry(kRegistrySection, key, toFlat(defaultValue).constData(), value);
  return QString::fromUtf8(value);
}

void writeRegistry(const char* key, const QString& value) {
  OrrinWriteRegistry(kRegistrySection, key, toFlat(value).constData());
}

QString menuCaption(const QString& text) {
  QString shown = text;
  if (shown.size() > kMaxCaption) {
    // With kMaxCaption 96, head is 47 and tail is 48, and the ellipsis between them makes 96.
    qsizetype head = (kMaxCaption - 1) / 2;
    qsizetype tail = kMaxCaption - 1 - head;
    // Never cut between the two halves of a surrogate pair.
    if (shown[head - 1].isHighSurrogate()) --head;
    if (shown[shown.size() - tail].isLowSurrogate()) --tail;
    shown = shown.left(head) + QChar(0x2026) + shown.right(tail);
  }
  // Doubling each ampersand stops the menu from taking it as an accelerator mark.
  return shown.replace('&', "&&");
}

}  // namespace orrinpanel
