#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// Zip archives as office files use them: written with stored or deflated entries, and read
// without trusting what an entry declares about itself. An archive may come from anyone, so
// reading is bounded: an entry is inflated only when asked for, never past its declared size
// nor past the limits of the reader.
namespace ZipArchive {

struct Entry
{
    QString name;
    QByteArray data;
};

enum class Packing { Stored, Deflated };

// The bytes of an archive holding the entries in order.
QByteArray pack(const QList<Entry> &entries, Packing packing = Packing::Stored);

// The largest size an entry may inflate to, and the most a reader inflates in all.
constexpr qint64 maxEntryBytes = 64 * 1024 * 1024;
constexpr qint64 maxInflatedBytes = 64 * 1024 * 1024;

// The entries of one archive, read one at a time by name.
class Reader
{
public:
    // The archive's directory; none when the bytes hold no zip archive. The bytes must stay
    // valid while the reader is used (they may be a mapped file).
    static std::optional<Reader> open(const QByteArray &archive);

    // The entry's name as stored, found without regard to case; none when there is no such entry.
    std::optional<QString> find(const QString &name) const;
    // Every entry's name as stored, in the archive's order.
    QList<QString> names() const;
    // The entry's contents; none when it is missing, damaged, declares or inflates to more than
    // maxEntryBytes, or would take the reader past maxInflatedBytes.
    std::optional<QByteArray> read(const QString &name);

private:
    struct Directory
    {
        quint32 method = 0;
        quint32 flags = 0;
        quint32 crc = 0;
        qint64 packedSize = 0;
        qint64 size = 0;
        qint64 localOffset = 0;
    };
    QByteArray m_archive;
    QList<QString> m_names;
    QHash<QString, Directory> m_entries;
    QHash<QString, QString> m_byFoldedName;
    qint64 m_inflated = 0;
};

} // namespace ZipArchive
