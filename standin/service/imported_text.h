#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The text files people import (txt articles, CSV sheets of articles and of products), as the
// editors of Chinese Windows save them: UTF-8, with or without a byte order mark, or GB18030
// (which holds GBK and GB2312), the "ANSI" of Notepad and of Excel's CSV there.
namespace ImportedText {

// The text of the bytes: UTF-8 when they are valid UTF-8, else GB18030 when valid there; none
// when they are neither, rather than a text of replacement characters.
std::optional<QString> decode(const QByteArray &bytes);
// What a reply says of a file whose text is in neither encoding.
QString unreadableMessage(const QString &fileName);

// The cells of a CSV text: fields split at commas; a field that starts with a quote holds commas,
// line breaks and doubled quotes up to its closing quote. A quote elsewhere is a character.
QList<QStringList> csvRows(const QString &text);

} // namespace ImportedText
