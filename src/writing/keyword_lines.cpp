/*
 * Cuts pasted keyword text into lines, groups lines into batches for adding, and treats the plain
 * and the full-width bar as one separator in keyword names. The functions keep no state and leave
 * their arguments unchanged.
 */
#include "writing/keyword_lines.h"

#include <QRegularExpression>

#include <algorithm>

namespace KeywordLines {

QStringList parse(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\r|\\n|\\x{2029}"));
    QString commas = text;
    commas.replace(u'，', u',');
    QStringList lines;
    for (const QString &piece : commas.split(u',')) {
        for (const QString &line : piece.split(lineBreak)) {
            if (!line.isEmpty())
                lines.append(line);
        }
    }
    return lines;
}

QList<QStringList> batches(const QStringList &lines, int size)
{
    QList<QStringList> out;
    // A step of 0 would never end the loop. With size 100, 250 lines give batches of 100, 100 and
    // 50.
    const int step = std::max(size, 1);
    for (qsizetype from = 0; from < lines.size(); from += step) {
        QStringList batch = lines.mid(from, step);
        std::reverse(batch.begin(), batch.end());
        out.append(batch);
    }
    if (out.isEmpty())
        out.append(QStringList());
    return out;
}

QString shown(const QString &name)
{
    QString text = name;
    text.replace(u'|', u'｜');
    return text;
}

QStringList synonyms(const QString &name)
{
    QString text = name;
    text.replace(u'｜', u'|');
    // Both bars are the same character by now, so "a｜b||c" gives a, b and c.
    return text.split(u'|', Qt::SkipEmptyParts);
}

} // namespace KeywordLines
