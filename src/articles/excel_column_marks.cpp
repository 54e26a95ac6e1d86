/*
 * Keeps the column marks of a sheet as a plain list of ints, one per column, and derives
 * everything from one table of field texts. Usually automatic() proposes the marks from the
 * headers, choose() returns a changed copy for each pick, and missingMark() tells whether an
 * import may start.
 */
#include "articles/excel_column_marks.h"

#include <QJsonObject>

namespace ExcelColumnMarks {

namespace {
// The fields' texts, from 0 on.
const QStringList &fieldTexts()
{
    // The position in this list is the mark itself, so the order must agree with the constants
    // title (0) and content (2).
    static const QStringList texts{
        QStringLiteral("将当前字段标记为文章标题"),
        QStringLiteral("将当前字段标记为文章摘要"),
        QStringLiteral("将当前字段标记为文章内容"),
        QStringLiteral("将当前字段标记为文章缩略图"),
        QStringLiteral("将当前字段标记为文章分类"),
        QStringLiteral("将当前字段标记为文章关键词 多个用，隔开"),
        QStringLiteral("将当前字段标记为来源网址"),
        QStringLiteral("将当前字段标记为发布到网站"),
        QStringLiteral("将当前字段标记为发布时间"),
    };
    return texts;
}
} // namespace

QJsonArray choices()
{
    QJsonArray list{QJsonObject{{QStringLiteral("id"), unmarked}, {QStringLiteral("name"), QStringLiteral("请标记当前字段")}}};
    for (int mark = 0; mark < fieldTexts().size(); ++mark)
        list.append(QJsonObject{{QStringLiteral("id"), mark}, {QStringLiteral("name"), fieldTexts().at(mark)}});
    return list;
}

QList<int> automatic(const QStringList &headers)
{
    QList<int> marks;
    for (const QString &header : headers) {
        int mark = unmarked;
        if (!header.isEmpty()) {
            // The field text must contain the header, not the reverse. Going from the end lets the
            // highest mark win: "发布" occurs in 7 and 8 and gets 8.
            for (int candidate = int(fieldTexts().size()) - 1; candidate >= 0; --candidate) {
                if (fieldTexts().at(candidate).contains(header)) {
                    mark = candidate;
                    break;
                }
            }
        }
        // A mark already taken leaves the column unmarked without trying a lower match: a second
        // "发布" gets -1 although 7 is free.
        marks.append(marks.contains(mark) ? unmarked : mark);
    }
    return marks;
}

std::optional<QList<int>> choose(const QList<int> &marks, int column, int mark)
{
    if (column < 0 || column >= marks.size())
        return std::nullopt;
    QList<int> changed = marks;
    if (mark < 0 || mark >= fieldTexts().size()) {
        changed[column] = unmarked;
        return changed;
    }
    // The column itself is skipped, so choosing its present mark again succeeds. With marks {0,
    // -1, 2}, mark 2 for column 1 is refused, while mark 5 gives {0, 5, 2}.
    for (int other = 0; other < marks.size(); ++other) {
        if (other != column && marks.at(other) == mark)
            return std::nullopt;
    }
    changed[column] = mark;
    return changed;
}

std::optional<QString> missingMark(const QList<int> &marks)
{
    if (!marks.contains(title))
        return QStringLiteral("请标记文章标题");
    if (!marks.contains(content))
        return QStringLiteral("请标记文章内容");
    return std::nullopt;
}

} // namespace ExcelColumnMarks
