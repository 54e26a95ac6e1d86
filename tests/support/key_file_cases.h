#pragma once
// A sealing box's key file that is there but cannot be used now: a folder in its place, or a
// file of 31 bytes. Sealing fails for that use and the file stays as it is (a fresh key would
// lose every value sealed under the old one); once the file holds a key, the next use of the
// same box seals under it.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTest>

#include <functional>
#include <optional>

namespace KeyFileCases {

inline void addRows()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("a folder in its place") << true;
    QTest::newRow("31 bytes") << false;
}

// Puts the unusable key file at path: a folder, or 31 bytes.
inline void spoil(const QString &path, bool folder)
{
    if (folder) {
        QVERIFY(QDir().mkdir(path));
        return;
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(QByteArray(31, 'k')), 31);
}

// seal: one use of the box under test ("pw" sealed, none when it cannot be); openAfresh: the
// sealed text opened by a new box of the same folder.
inline void check(const QString &path, bool folder, const std::function<std::optional<QString>()> &seal,
                  const std::function<std::optional<QString>(const QString &)> &openAfresh)
{
    QVERIFY(!seal().has_value());
    QVERIFY(!seal().has_value());
    if (folder) {
        QVERIFY(QFileInfo(path).isDir());
        QVERIFY(QDir().rmdir(path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray(31, 'k'));
        file.close();
        QVERIFY(QFile::remove(path));
    }
    QFile good(path);
    QVERIFY(good.open(QIODevice::WriteOnly));
    QCOMPARE(good.write(QByteArray(32, 'g')), 32);
    good.close();
    const std::optional<QString> sealed = seal();
    QVERIFY(sealed.has_value());
    QCOMPARE(openAfresh(*sealed), QStringLiteral("pw"));
}

} // namespace KeyFileCases
