#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Keyword texts as the keyword screens read and show them.
namespace KeywordLines {

// The lines of a pasted text: every "，" read as ",", split at "," and then at line breaks;
// every piece that is not empty, exactly as typed (not trimmed, not de-duplicated).
QStringList parse(const QString &text);
// The add requests of those lines: batches of at most size lines in order, each batch in
// reverse order (its last line first). At least one batch, empty for no lines.
QList<QStringList> batches(const QStringList &lines, int size = 100);
// A keyword entry's name as shown: every "|" drawn as "｜".
QString shown(const QString &name);
// The synonyms of one entry: its name split at every "|" and "｜" (empty parts dropped).
QStringList synonyms(const QString &name);

} // namespace KeywordLines
