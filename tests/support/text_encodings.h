#pragma once
// The encodings people's text files come in, as rows of a QTest table: the bytes of one small
// CSV text (a header row and one product or article row) as editors save it, and bytes that no
// importer can read. Shared by the stand-in tests of every import that reads such files.

#include <QByteArray>
#include <QString>
#include <QStringEncoder>
#include <QTest>

namespace TextEncodings {

// The text every readable row holds.
inline QString csvText()
{
    return QStringLiteral("title,内容\r\n帆布包,30\r\n");
}

// Columns: QByteArray bytes; rows of csvText() in each encoding the importers take.
inline void addReadableRows()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("UTF-8") << csvText().toUtf8();
    QTest::newRow("UTF-8 with a byte order mark") << QByteArray("\xEF\xBB\xBF" + csvText().toUtf8());
    // As Notepad saves "ANSI" and Excel saves "CSV (逗号分隔)" on Chinese Windows, written out
    // byte by byte rather than through the converter under test.
    QTest::newRow("GBK") << QByteArray::fromHex("7469746c652cc4dac8dd0d0ab7abb2bcb0fc2c33300d0a");
    QStringEncoder gb18030("GB18030");
    QTest::newRow("GB18030") << QByteArray(gb18030.encode(csvText()));
}

// Columns: QByteArray bytes; bytes that are neither UTF-8 nor GB18030.
inline void addUnreadableRows()
{
    QTest::addColumn<QByteArray>("bytes");
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    QTest::newRow("UTF-16, as Notepad saves Unicode") << QByteArray(utf16.encode(csvText()));
    QTest::newRow("invalid in both") << QByteArray("title,\x81\x20\xFF\r\n\xFE,30\r\n");
}

} // namespace TextEncodings
