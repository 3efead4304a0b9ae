// What the program's code shares at the sender's flat interface: texts to
// and from the proxy (UTF-8), the program's registry values (section
// "SenderRemote" on this machine), and captions for items made from texts
// the engine or the user supplied.
//
// GUI thread only (every call into the proxy is made there).
#pragma once

#include <QByteArray>
#include <QString>

#include <type_traits>

#include "answer_watch.h"
#include "engine_lists.h"

namespace orrinpanel {

inline constexpr char kRegistrySection[] = "SenderRemote";

// A text the proxy answered; a null pointer reads as the empty text.
QString fromFlat(const char* text);
inline QByteArray toFlat(const QString& text) { return text.toUtf8(); }

// A value of "SenderRemote", or `defaultValue` when it is missing.
QString readRegistry(const char* key, const QString& defaultValue);
void writeRegistry(const char* key, const QString& value);

// The most entries the program takes from one of the engine's lists
// (sources, encoders, property pages): a count is the remote engine's
// answer, so it is outside input.
inline constexpr int kMaxListEntries = engine_lists::kMaxEntries;

// Whether the engine answered the last remote call (the main form follows
// "InvokeSucceeded" and "InvokeFailed").
bool lastCallAnswered();
// The main form's watch on the sender; null without the form.
platform::gui::AnswerWatch* answers();
// Makes a query of the sender, asked again while its reply is lost, not
// after `until` (AnswerWatch::ask).
template <typename Query>
std::invoke_result_t<Query&> ask(Query query, platform::gui::AnswerWatch::Clock::time_point until =
                                                  platform::gui::AnswerWatch::Clock::time_point::max()) {
  platform::gui::AnswerWatch* watch = answers();
  return watch != nullptr ? watch->ask(query, until) : query();
}
// Asks `query` of the sender (ask) and gives its answer to `show`; false,
// `show` not run, where it went unanswered: an open dialog's field shows no
// value rather than what an unanswered query gives (EngineFields).
template <typename Query, typename Show>
bool showAnswer(Query query, Show show,
                platform::gui::AnswerWatch::Clock::time_point until =
                    platform::gui::AnswerWatch::Clock::time_point::max()) {
  const auto value = ask(query, until);
  if (!lastCallAnswered()) return false;
  show(value);
  return true;
}
// Whether a walk over an engine list asks on: the last call was answered
// (an engine that stops answering midway costs one time-out, not one per
// entry) and the program is not ending (a signal came: its end runs once
// the GUI thread is back, within one more call however late the replies).
bool goOnAsking();
// After an unanswered call: whether the sender is gone (nothing answered
// for a while), so that what the program shows of it reads as an
// unanswered sender gives; a lost reply alone changes nothing shown.
bool senderGone();

// A menu item's caption for a name or path as it stands: an ampersand shows
// as itself (no accelerator), and a text longer than kMaxCaption characters
// keeps its start and end around an ellipsis, so that a long path or an odd
// device name cannot make a menu wider than the screen.
inline constexpr int kMaxCaption = 96;
QString menuCaption(const QString& text);

}  // namespace orrinpanel
