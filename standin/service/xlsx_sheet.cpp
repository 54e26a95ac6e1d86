#include "xlsx_sheet.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <zlib.h>

#include <algorithm>

namespace XlsxSheet {

namespace {

const QString kMain = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString kRelations = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
const QString kOfficeRelations =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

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

quint32 get16(const QByteArray &in, qsizetype at)
{
    if (at < 0 || at + 2 > in.size())
        return 0;
    return quint32(quint8(in[at])) | (quint32(quint8(in[at + 1])) << 8);
}

quint32 get32(const QByteArray &in, qsizetype at)
{
    return get16(in, at) | (get16(in, at + 2) << 16);
}

struct ZipEntry
{
    QString name;
    QByteArray data;
};

// A zip archive of stored (uncompressed) entries, as every reader accepts.
QByteArray zip(const QList<ZipEntry> &entries)
{
    QByteArray out;
    QByteArray directory;
    for (const ZipEntry &entry : entries) {
        const QByteArray name = entry.name.toUtf8();
        const quint32 crc = quint32(
            crc32(0, reinterpret_cast<const Bytef *>(entry.data.constData()), uInt(entry.data.size())));
        const quint32 offset = quint32(out.size());
        const auto header = [&](QByteArray &to, bool central) {
            put32(to, central ? 0x02014b50 : 0x04034b50);
            if (central)
                put16(to, 20); // made by
            put16(to, 20);     // needed to extract
            put16(to, 0x0800); // UTF-8 names
            put16(to, 0);      // stored
            put16(to, 0);      // time
            put16(to, 0x21);   // date: 1980-01-01
            put32(to, crc);
            put32(to, quint32(entry.data.size()));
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
        out.append(entry.data);
        header(directory, true);
    }
    const quint32 directoryOffset = quint32(out.size());
    out.append(directory);
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint32(entries.size()));
    put16(out, quint32(entries.size()));
    put32(out, quint32(directory.size()));
    put32(out, directoryOffset);
    put16(out, 0);
    return out;
}

std::optional<QByteArray> inflateRaw(const QByteArray &packed, qsizetype size)
{
    QByteArray out(size, Qt::Uninitialized);
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData()));
    stream.avail_in = uInt(packed.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    if (result != Z_STREAM_END || stream.total_out != uLong(size))
        return std::nullopt;
    return out;
}

// The entries of a zip archive by name; none when it is not one.
std::optional<QHash<QString, QByteArray>> unzip(const QByteArray &archive)
{
    qsizetype end = -1;
    for (qsizetype at = archive.size() - 22; at >= 0 && at >= archive.size() - 22 - 65535; --at) {
        if (get32(archive, at) == 0x06054b50) {
            end = at;
            break;
        }
    }
    if (end < 0)
        return std::nullopt;
    const quint32 count = get16(archive, end + 10);
    qsizetype at = get32(archive, end + 16);
    QHash<QString, QByteArray> out;
    for (quint32 i = 0; i < count; ++i) {
        if (get32(archive, at) != 0x02014b50)
            return std::nullopt;
        const quint32 method = get16(archive, at + 10);
        const quint32 packedSize = get32(archive, at + 20);
        const quint32 size = get32(archive, at + 24);
        const quint32 nameLength = get16(archive, at + 28);
        const quint32 extraLength = get16(archive, at + 30);
        const quint32 commentLength = get16(archive, at + 32);
        const quint32 local = get32(archive, at + 42);
        const QString name = QString::fromUtf8(archive.mid(at + 46, nameLength));
        at += 46 + nameLength + extraLength + commentLength;
        if (get32(archive, local) != 0x04034b50)
            return std::nullopt;
        const qsizetype dataAt = local + 30 + get16(archive, local + 26) + get16(archive, local + 28);
        if (dataAt + packedSize > archive.size())
            return std::nullopt;
        const QByteArray packed = archive.mid(dataAt, packedSize);
        if (method == 0) {
            out.insert(name, packed);
        } else if (method == 8) {
            const auto data = inflateRaw(packed, size);
            if (!data)
                return std::nullopt;
            out.insert(name, *data);
        }
    }
    return out;
}

QString columnName(int column)
{
    QString name;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

// The column of a cell reference such as "B12" (from 0); -1 when it has none.
int columnOf(QStringView reference)
{
    int column = 0;
    qsizetype letters = 0;
    for (QChar c : reference) {
        if (c >= u'A' && c <= u'Z')
            column = column * 26 + (c.unicode() - u'A' + 1);
        else if (c >= u'a' && c <= u'z')
            column = column * 26 + (c.unicode() - u'a' + 1);
        else
            break;
        ++letters;
    }
    return letters == 0 ? -1 : column - 1;
}

QByteArray xml(const std::function<void(QXmlStreamWriter &)> &body)
{
    QByteArray out;
    QXmlStreamWriter writer(&out);
    writer.writeStartDocument(QStringLiteral("1.0"), true);
    body(writer);
    writer.writeEndDocument();
    return out;
}

QByteArray relationship(const QString &type, const QString &target)
{
    return xml([&](QXmlStreamWriter &writer) {
        writer.writeDefaultNamespace(kRelations);
        writer.writeStartElement(kRelations, QStringLiteral("Relationships"));
        writer.writeStartElement(kRelations, QStringLiteral("Relationship"));
        writer.writeAttribute(QStringLiteral("Id"), QStringLiteral("rId1"));
        writer.writeAttribute(QStringLiteral("Type"), type);
        writer.writeAttribute(QStringLiteral("Target"), target);
        writer.writeEndElement();
        writer.writeEndElement();
    });
}

// The text of the element the reader is on (its <t> children concatenated for rich text).
QString textOf(QXmlStreamReader &reader)
{
    QString text;
    const QStringView element = reader.name();
    const QString end = element.toString();
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == u"t")
            text += reader.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (reader.isEndElement() && reader.name() == end)
            break;
    }
    return text;
}

QStringList sharedStrings(const QByteArray &data)
{
    QStringList out;
    QXmlStreamReader reader(data);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == u"si")
            out.append(textOf(reader));
    }
    return out;
}

} // namespace

bool write(const QString &path, const Rows &rows, const QString &sheetName)
{
    const QByteArray types = xml([](QXmlStreamWriter &writer) {
        const QString ns = QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types");
        writer.writeDefaultNamespace(ns);
        writer.writeStartElement(ns, QStringLiteral("Types"));
        const auto add = [&](const char *kind, const char *key, const QString &value, const QString &type) {
            writer.writeStartElement(ns, QLatin1String(kind));
            writer.writeAttribute(QLatin1String(key), value);
            writer.writeAttribute(QStringLiteral("ContentType"), type);
            writer.writeEndElement();
        };
        add("Default", "Extension", QStringLiteral("rels"),
            QStringLiteral("application/vnd.openxmlformats-package.relationships+xml"));
        add("Default", "Extension", QStringLiteral("xml"), QStringLiteral("application/xml"));
        add("Override", "PartName", QStringLiteral("/xl/workbook.xml"),
            QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"));
        add("Override", "PartName", QStringLiteral("/xl/worksheets/sheet1.xml"),
            QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"));
        writer.writeEndElement();
    });
    const QByteArray workbook = xml([&](QXmlStreamWriter &writer) {
        writer.writeDefaultNamespace(kMain);
        writer.writeNamespace(kOfficeRelations, QStringLiteral("r"));
        writer.writeStartElement(kMain, QStringLiteral("workbook"));
        writer.writeStartElement(kMain, QStringLiteral("sheets"));
        writer.writeStartElement(kMain, QStringLiteral("sheet"));
        writer.writeAttribute(QStringLiteral("name"), sheetName);
        writer.writeAttribute(QStringLiteral("sheetId"), QStringLiteral("1"));
        writer.writeAttribute(kOfficeRelations, QStringLiteral("id"), QStringLiteral("rId1"));
        writer.writeEndElement();
        writer.writeEndElement();
        writer.writeEndElement();
    });
    const QByteArray sheet = xml([&](QXmlStreamWriter &writer) {
        writer.writeDefaultNamespace(kMain);
        writer.writeStartElement(kMain, QStringLiteral("worksheet"));
        writer.writeStartElement(kMain, QStringLiteral("sheetData"));
        for (qsizetype r = 0; r < rows.size(); ++r) {
            writer.writeStartElement(kMain, QStringLiteral("row"));
            writer.writeAttribute(QStringLiteral("r"), QString::number(r + 1));
            for (qsizetype c = 0; c < rows.at(r).size(); ++c) {
                writer.writeStartElement(kMain, QStringLiteral("c"));
                writer.writeAttribute(QStringLiteral("r"), columnName(int(c)) + QString::number(r + 1));
                writer.writeAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
                writer.writeStartElement(kMain, QStringLiteral("is"));
                writer.writeStartElement(kMain, QStringLiteral("t"));
                writer.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
                writer.writeCharacters(rows.at(r).at(c));
                writer.writeEndElement();
                writer.writeEndElement();
                writer.writeEndElement();
            }
            writer.writeEndElement();
        }
        writer.writeEndElement();
        writer.writeEndElement();
    });
    const QList<ZipEntry> entries{
        {QStringLiteral("[Content_Types].xml"), types},
        {QStringLiteral("_rels/.rels"), relationship(kOfficeRelations + QStringLiteral("/officeDocument"),
                                                     QStringLiteral("xl/workbook.xml"))},
        {QStringLiteral("xl/workbook.xml"), workbook},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         relationship(kOfficeRelations + QStringLiteral("/worksheet"),
                      QStringLiteral("worksheets/sheet1.xml"))},
        {QStringLiteral("xl/worksheets/sheet1.xml"), sheet},
    };
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(zip(entries));
    return file.commit();
}

std::optional<Rows> read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto entries = unzip(file.readAll());
    if (!entries)
        return std::nullopt;
    QString sheetName = QStringLiteral("xl/worksheets/sheet1.xml");
    if (!entries->contains(sheetName)) {
        QStringList sheets;
        for (auto it = entries->begin(); it != entries->end(); ++it) {
            if (it.key().startsWith(QStringLiteral("xl/worksheets/")) &&
                it.key().endsWith(QStringLiteral(".xml")))
                sheets.append(it.key());
        }
        if (sheets.isEmpty())
            return std::nullopt;
        std::sort(sheets.begin(), sheets.end());
        sheetName = sheets.first();
    }
    const QStringList shared = sharedStrings(entries->value(QStringLiteral("xl/sharedStrings.xml")));

    Rows rows;
    QXmlStreamReader reader(entries->value(sheetName));
    int row = -1;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        if (reader.name() == u"row") {
            const int number = reader.attributes().value(QStringLiteral("r")).toInt();
            row = number > 0 ? number - 1 : row + 1;
            continue;
        }
        if (reader.name() != u"c" || row < 0)
            continue;
        const int column = columnOf(reader.attributes().value(QStringLiteral("r")));
        const QString type = reader.attributes().value(QStringLiteral("t")).toString();
        QString value;
        while (!reader.atEnd()) {
            reader.readNext();
            if (reader.isEndElement() && reader.name() == u"c")
                break;
            if (!reader.isStartElement())
                continue;
            if (reader.name() == u"v")
                value = reader.readElementText();
            else if (reader.name() == u"is")
                value = textOf(reader);
        }
        if (type == u"s")
            value = shared.value(value.toInt());
        // Excel's own limits; anything past them is not a sheet of ours.
        if (column < 0 || column > 16383 || row > 1048575)
            continue;
        while (rows.size() <= row)
            rows.append(QStringList());
        QStringList &cells = rows[row];
        while (cells.size() <= column)
            cells.append(QString());
        cells[column] = value;
    }
    if (reader.hasError())
        return std::nullopt;
    return rows;
}

} // namespace XlsxSheet
