// Which command a reply recognisably answers, from its text alone: the transaction layer drops a
// reply that answers another command than the one it sent, and the instrument state reads its
// words from the same tables.
#pragma once

#include <QString>
#include <QStringList>

// A reading ("S?"), the identity ("I?"), or one of the exact words of the function ("F?"), the
// coupling and beep ("M?") or the display state ("D?"). Other: a reply of no recognisable form
// (an "OK", an error, a range), which may answer any command.
enum class ReplyKind { Other, Reading, Identity, Function, Mode, Display };

namespace ReplyKinds {

// The instrument's name, which every reply to "I?" from it contains.
inline const QString InstrumentName = QStringLiteral("KV5270");

// What the reply recognisably answers.
ReplyKind KindOf(const QString &reply);
// What the command asks, by its first line (a command may hold CRs, each ending a line that
// the instrument answers in turn); Other when the answer has no recognisable form.
ReplyKind AskedBy(const QString &command);
// True when the reply is recognisably the answer to another command than the one asked.
bool IsStray(ReplyKind asked, const QString &reply);

// The replies to "F?" and "D?", in the order of their codes (code = position + 1).
const QStringList &FunctionWords();
const QStringList &DisplayWords();

} // namespace ReplyKinds
