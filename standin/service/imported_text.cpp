#include "imported_text.h"

#include <QStringDecoder>

namespace ImportedText {

std::optional<QString> decode(const QByteArray &bytes)
{
    // Stateless: a sequence cut off at the end is an error too, not held for more bytes.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        QStringDecoder gb18030("GB18030", QStringConverter::Flag::Stateless);
        if (!gb18030.isValid())
            return std::nullopt;
        text = gb18030.decode(bytes);
        if (gb18030.hasError())
            return std::nullopt;
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QString unreadableMessage(const QString &fileName)
{
    return QStringLiteral("无法识别文件的编码，请另存为UTF-8或GBK编码后再导入：") + fileName;
}

QList<QStringList> csvRows(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    // Where the reader is: in a field that started with a quote (until that quote closes), or
    // anywhere else, where a quote opens quoting only as a field's first character.
    bool quoted = false;
    bool fieldStart = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (quoted) {
            if (ch == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                cell.append(u'"');
                ++i;
            } else if (ch == u'"') {
                quoted = false;
            } else {
                cell.append(ch);
            }
            continue;
        }
        if (ch == u'"' && fieldStart) {
            quoted = true;
            fieldStart = false;
        } else if (ch == u',') {
            row.append(cell);
            cell.clear();
            fieldStart = true;
        } else if (ch == u'\n' || ch == u'\r') {
            if (ch == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            row.append(cell);
            cell.clear();
            rows.append(row);
            row.clear();
            fieldStart = true;
        } else {
            cell.append(ch);
            fieldStart = false;
        }
    }
    if (!cell.isEmpty() || !row.isEmpty()) {
        row.append(cell);
        rows.append(row);
    }
    return rows;
}

} // namespace ImportedText
