/*
 * Builds zip archives in memory and takes single entries out of them again, with zlib doing the
 * compression and checksums. pack writes the entries one after another and collects the directory
 * on the side, because it follows them and records their offsets. Reading goes the other way:
 * Reader::open finds the end record and walks the directory into lookup tables without touching
 * the contents, Reader::find turns a loosely cased name into the stored one, and Reader::read
 * checks and unpacks that entry. Successful reads add to one running total, so a result can depend
 * on earlier reads.
 */
#include "zip_archive.h"

#include <zlib.h>

#include <limits>

namespace ZipArchive {

namespace {

constexpr quint32 kLocalHeader = 0x04034b50;
constexpr quint32 kCentralHeader = 0x02014b50;
constexpr quint32 kEndOfDirectory = 0x06054b50;
constexpr quint32 kZip64Extra = 0x0001;
constexpr quint32 kMethodStored = 0;
constexpr quint32 kMethodDeflated = 8;
constexpr quint32 kFlagEncrypted = 0x0001;
constexpr quint32 kUnknown32 = 0xFFFFFFFF;
constexpr qint64 kInflateStep = 64 * 1024;

// Little-endian fields of the zip container.
void put16(QByteArray &out, quint32 value)
{
    out.append(char(value & 0xff));
    out.append(char((value >> 8) & 0xff));
}

void put32(QByteArray &out, quint32 value)
{
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

quint32 get16(const QByteArray &in, qint64 at)
{
    // A field not wholly inside the bytes reads as 0: in 3 bytes, offset 1 is read and offset 2
    // gives 0. Reader::open relies on this, as 0 matches no header signature.
    if (at < 0 || at + 2 > in.size())
        return 0;
    return quint32(quint8(in[at])) | (quint32(quint8(in[at + 1])) << 8);
}

quint32 get32(const QByteArray &in, qint64 at)
{
    return get16(in, at) | (get16(in, at + 2) << 16);
}

quint64 get64(const QByteArray &in, qint64 at)
{
    return quint64(get32(in, at)) | (quint64(get32(in, at + 4)) << 32);
}

quint32 crcOf(const QByteArray &data)
{
    return quint32(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
}

std::optional<QByteArray> deflateRaw(const QByteArray &data)
{
    z_stream stream{};
    // Negative window bits make zlib write bare deflate data without its own header and trailer,
    // which is the form a zip entry holds.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    // deflateBound covers the worst case, so a single deflate call with Z_FINISH can end the
    // stream. The buffer is cut to the bytes written afterwards.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        return std::nullopt;
    return out;
}

// Inflates raw deflate data into at most limit bytes; none when the data is damaged or holds more.
std::optional<QByteArray> inflateRaw(const char *packed, qint64 packedSize, qint64 limit)
{
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    QByteArray out;
    out.reserve(qsizetype(qMin(limit, kInflateStep)));
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed));
    // avail_in is a uInt, so packedSize must fit that type; Reader::read checks it before calling.
    stream.avail_in = uInt(packedSize);
    int result = Z_OK;
    // One byte past the limit tells an entry that holds more from one that fills it exactly.
    while (result == Z_OK) {
        // With a limit of 100 the first step offers 101 bytes. Exactly 100 bytes end the stream
        // inside it; more fill it, and then the size check or the missing Z_STREAM_END refuses
        // them. Growing by at most 64 KiB a step ties memory to what the data yields, not to what
        // was declared.
        const qint64 room = qMin(kInflateStep, limit + 1 - qint64(out.size()));
        if (room <= 0)
            break;
        const qsizetype at = out.size();
        out.resize(at + qsizetype(room));
        stream.next_out = reinterpret_cast<Bytef *>(out.data() + at);
        stream.avail_out = uInt(room);
        // Truncated data also ends the loop: with no input left to make progress, inflate returns
        // Z_BUF_ERROR, and the result is none.
        result = inflate(&stream, Z_NO_FLUSH);
        out.resize(at + qsizetype(room - stream.avail_out));
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END || out.size() > limit)
        return std::nullopt;
    return out;
}

} // namespace

QByteArray pack(const QList<Entry> &entries, Packing packing)
{
    QByteArray out;
    QByteArray directory;
    for (const Entry &entry : entries) {
        const QByteArray name = entry.name.toUtf8();
        const quint32 crc = crcOf(entry.data);
        // Taken before the local header is appended, so it points at that header. After a first
        // entry named "a" with 3 stored bytes, the second offset is 30 + 1 + 3 = 34.
        const quint32 offset = quint32(out.size());
        std::optional<QByteArray> deflated;
        if (packing == Packing::Deflated)
            deflated = deflateRaw(entry.data);
        // When deflating fails the entry is stored as it is. The header picks its method from the
        // same optional, so method and bytes agree.
        const QByteArray &stored = deflated ? *deflated : entry.data;
        // Both headers share this run of fields; the central one only adds to it. Without the name
        // they take 30 and 46 bytes, the sizes Reader counts with.
        const auto header = [&](QByteArray &to, bool central) {
            put32(to, central ? kCentralHeader : kLocalHeader);
            if (central)
                put16(to, 20); // made by
            put16(to, 20);     // needed to extract
            put16(to, 0x0800); // UTF-8 names
            put16(to, deflated ? kMethodDeflated : kMethodStored);
            put16(to, 0);    // time
            // Month 1 shifted left by 5, plus day 1, gives 33, or 0x21; the year counts from 1980.
            put16(to, 0x21); // date: 1980-01-01
            put32(to, crc);
            put32(to, quint32(stored.size()));
            put32(to, quint32(entry.data.size()));
            put16(to, quint32(name.size()));
            put16(to, 0); // extra
            if (central) {
                put16(to, 0); // comment
                put16(to, 0); // disk
                put16(to, 0); // internal attributes
                put32(to, 0); // external attributes
                put32(to, offset);
            }
            to.append(name);
        };
        header(out, false);
        out.append(stored);
        header(directory, true);
    }
    const quint32 directoryOffset = quint32(out.size());
    out.append(directory);
    put32(out, kEndOfDirectory);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint32(entries.size()));
    put16(out, quint32(entries.size()));
    put32(out, quint32(directory.size()));
    put32(out, directoryOffset);
    put16(out, 0);
    return out;
}

std::optional<Reader> Reader::open(const QByteArray &archive)
{
    qint64 end = -1;
    // The end record is 22 bytes plus a comment of up to 65535, so it is searched from the back
    // over that range. Fewer than 22 bytes start the loop below 0 and give none.
    for (qint64 at = archive.size() - 22; at >= 0 && at >= archive.size() - 22 - 65535; --at) {
        if (get32(archive, at) == kEndOfDirectory) {
            end = at;
            break;
        }
    }
    if (end < 0)
        return std::nullopt;
    Reader reader;
    reader.m_archive = archive;
    const quint32 count = get16(archive, end + 10);
    qint64 at = get32(archive, end + 16);
    for (quint32 i = 0; i < count; ++i) {
        if (get32(archive, at) != kCentralHeader)
            return std::nullopt;
        Directory entry;
        entry.flags = get16(archive, at + 8);
        entry.method = get16(archive, at + 10);
        entry.crc = get32(archive, at + 16);
        entry.packedSize = get32(archive, at + 20);
        entry.size = get32(archive, at + 24);
        const quint32 nameLength = get16(archive, at + 28);
        const quint32 extraLength = get16(archive, at + 30);
        const quint32 commentLength = get16(archive, at + 32);
        entry.localOffset = get32(archive, at + 42);
        const qint64 nameAt = at + 46;
        if (nameAt + nameLength + extraLength > archive.size())
            return std::nullopt;
        const QString name = QString::fromUtf8(archive.mid(nameAt, nameLength));
        // Sizes and offsets too large for their fields are in the zip64 extra field, in this order.
        for (qint64 extra = nameAt + nameLength; extra + 4 <= nameAt + nameLength + extraLength;) {
            const quint32 id = get16(archive, extra);
            const quint32 length = get16(archive, extra + 2);
            if (id == kZip64Extra) {
                qint64 field = extra + 4;
                // Only a field holding the all-ones marker has 8 bytes here. If just localOffset
                // is marked, its value comes first in the block, so field moves on only after a
                // value is taken.
                for (qint64 *value : {&entry.size, &entry.packedSize, &entry.localOffset}) {
                    if (*value == kUnknown32 && field + 8 <= extra + 4 + length) {
                        *value = qint64(qMin<quint64>(get64(archive, field), quint64(std::numeric_limits<qint64>::max())));
                        field += 8;
                    }
                }
            }
            extra += 4 + length;
        }
        at = nameAt + nameLength + extraLength + commentLength;
        if (!reader.m_entries.contains(name))
            reader.m_names.append(name);
        // For a repeated name the last entry wins, while m_names keeps its first position. Names
        // that differ only in case stay separate entries, but their folded key leads to the last
        // one.
        reader.m_entries.insert(name, entry);
        reader.m_byFoldedName.insert(name.toCaseFolded(), name);
    }
    return reader;
}

std::optional<QString> Reader::find(const QString &name) const
{
    // An exact match goes first, so "A.xml" is found even when "a.xml" came later and took the
    // folded key.
    if (m_entries.contains(name))
        return name;
    const auto found = m_byFoldedName.constFind(name.toCaseFolded());
    if (found == m_byFoldedName.constEnd())
        return std::nullopt;
    return *found;
}

QList<QString> Reader::names() const
{
    return m_names;
}

std::optional<QByteArray> Reader::read(const QString &name)
{
    const auto found = m_entries.constFind(name);
    if (found == m_entries.constEnd())
        return std::nullopt;
    const Directory &entry = *found;
    if ((entry.flags & kFlagEncrypted) || entry.size < 0 || entry.packedSize < 0 || entry.localOffset < 0)
        return std::nullopt;
    // Subtracting from the limit avoids a sum that could overflow on a huge declared size. After
    // 60 MiB have been read, a 5 MiB entry is refused although it is small enough on its own.
    if (entry.size > maxEntryBytes || entry.size > maxInflatedBytes - m_inflated)
        return std::nullopt;
    if (entry.localOffset > m_archive.size() - 30 || get32(m_archive, entry.localOffset) != kLocalHeader)
        return std::nullopt;
    // The name and extra lengths come from the local header, since its extra field may differ from
    // the directory's. At offset 0, a 5-byte name and no extra field put the data at 35.
    const qint64 dataAt =
        entry.localOffset + 30 + get16(m_archive, entry.localOffset + 26) + get16(m_archive, entry.localOffset + 28);
    if (dataAt > m_archive.size() || entry.packedSize > m_archive.size() - dataAt ||
        entry.packedSize > qint64(std::numeric_limits<uInt>::max()))
        return std::nullopt;
    // Stays empty for any other method, and for a stored entry whose two sizes differ; both end as
    // none below.
    std::optional<QByteArray> data;
    if (entry.method == kMethodStored && entry.packedSize == entry.size)
        data = QByteArray(m_archive.constData() + dataAt, qsizetype(entry.size));
    else if (entry.method == kMethodDeflated)
        data = inflateRaw(m_archive.constData() + dataAt, entry.packedSize, entry.size);
    // The entry holds what it declares, to the byte.
    if (!data || data->size() != entry.size || crcOf(*data) != entry.crc)
        return std::nullopt;
    // Counted only on success, and again each time the same entry is read.
    m_inflated += data->size();
    return data;
}

} // namespace ZipArchive
