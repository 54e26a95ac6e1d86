/*
 * Writes rows of text as a one-sheet .xlsx file and reads the first sheet of such a file back into
 * rows. Writing builds each XML part in memory, packs the parts into a zip archive and saves that
 * in one step. Reading maps the file, follows the relationships from the package to the workbook
 * and on to its sheet, loads the shared strings, gathers the non-empty cells and lays them out as
 * rows. The strings must be loaded before the cells, which refer to them by position. Rows and
 * columns count from 0 inside the code and from 1 or A in the file.
 */
#include "xlsx_sheet.h"

#include "zip_archive.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <vector>

namespace XlsxSheet {

namespace {

// The namespaces must be written exactly so, since programs reading the file recognise its
// elements by them. The reading code here compares local names only, which lets it accept files
// with other namespaces.
const QString kMain = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString kRelations = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
const QString kOfficeRelations =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

// Column letters are a base 26 count without a zero digit, hence the "- 1" in both steps. Column
// 27 starts with n = 28: 27 % 26 = 1 gives B, then n = 27 / 26 = 1 gives A, so the name is "AB".
QString columnName(int column)
{
    QString name;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

// Excel's own limits.
constexpr int kExcelRows = 1048576;
// XFD, the last column, is number 16384 counted from 1, so columnOf() returns 16383 for it.
constexpr int kExcelColumns = 16384;

// The column of a cell reference such as "B12" (from 0); -1 when it has none. Letters past
// Excel's last column give kExcelColumns, however many there are.
int columnOf(QStringView reference)
{
    int column = 0;
    qsizetype letters = 0;
    for (QChar c : reference) {
        int digit = 0;
        if (c >= u'A' && c <= u'Z')
            digit = c.unicode() - u'A' + 1;
        else if (c >= u'a' && c <= u'z')
            digit = c.unicode() - u'a' + 1;
        else
            break;
        // Capped on every letter, so a long run of letters can't overflow the int. For "B12" the
        // column is 2 when the digit 1 ends the loop, and 1 is returned.
        column = qMin(column * 26 + digit, kExcelColumns + 1);
        ++letters;
    }
    return letters == 0 ? -1 : column - 1;
}

// Frames one XML part: the body writes the elements, the declaration and the end come from here.
// The bytes are complete once writeEndDocument() has run, which would also close elements a body
// left open.
QByteArray xml(const std::function<void(QXmlStreamWriter &)> &body)
{
    QByteArray out;
    QXmlStreamWriter writer(&out);
    writer.writeStartDocument(QStringLiteral("1.0"), true);
    body(writer);
    writer.writeEndDocument();
    return out;
}

// A relationships part with a single entry. Its id is fixed at rId1, and the sheet element in
// write() refers to that same id.
QByteArray relationship(const QString &type, const QString &target)
{
    return xml([&](QXmlStreamWriter &writer) {
        // Declared ahead of the root element, so it lands on that element and the names in this
        // namespace are written without a prefix.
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

// The text of the element the reader is on: its <t> children and those of its runs, without
// the phonetic runs (<rPh>) that spell out how East Asian text is read.
QString textOf(QXmlStreamReader &reader)
{
    QString text;
    // Counts the open elements, starting with the one the reader is on, and the loop ends once
    // that one has closed. The <rPh> and <t> branches consume their own end tags, so they leave
    // the depth alone. Two runs holding "ab" and "c" come back as "abc".
    int depth = 1;
    while (!reader.atEnd() && depth > 0) {
        reader.readNext();
        if (reader.isStartElement()) {
            if (reader.name() == u"rPh")
                reader.skipCurrentElement();
            else if (reader.name() == u"t")
                text += reader.readElementText(QXmlStreamReader::IncludeChildElements);
            else
                ++depth;
        } else if (reader.isEndElement()) {
            --depth;
        }
    }
    return text;
}

// An XML reader over bytes that reads them in pieces, rather than decoding them all at once.
class XmlBytes
{
public:
    explicit XmlBytes(const QByteArray &data)
    {
        m_buffer.setData(data);
        m_buffer.open(QIODevice::ReadOnly);
        m_reader.setDevice(&m_buffer);
    }
    QXmlStreamReader &reader() { return m_reader; }

private:
    // Declared before the reader that draws from it, so it is destroyed after the reader.
    QBuffer m_buffer;
    QXmlStreamReader m_reader;
};

// One entry for each <si>, empty ones included: cells name a string by its position, and leaving
// one out would shift all those after it.
QStringList sharedStrings(const QByteArray &data)
{
    QStringList out;
    XmlBytes xml(data);
    QXmlStreamReader &reader = xml.reader();
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == u"si")
            out.append(textOf(reader));
    }
    return out;
}

struct Relationship
{
    QString id;
    QString type;
    QString target;
};

QList<Relationship> relationships(const QByteArray &data)
{
    QList<Relationship> out;
    XmlBytes xml(data);
    QXmlStreamReader &reader = xml.reader();
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement() || reader.name() != u"Relationship")
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        // External targets lie outside the archive, so there is no part to open for them.
        if (attributes.value(QStringLiteral("TargetMode")) == u"External")
            continue;
        out.append(Relationship{attributes.value(QStringLiteral("Id")).toString(),
                                attributes.value(QStringLiteral("Type")).toString(),
                                attributes.value(QStringLiteral("Target")).toString()});
    }
    return out;
}

// The archive name of the part a relationship of the part `from` targets.
QString resolve(const QString &from, const QString &target)
{
    if (target.startsWith(u'/'))
        return QDir::cleanPath(target.mid(1));
    const QString folder = from.section(u'/', 0, -2);
    return QDir::cleanPath(folder.isEmpty() ? target : folder + u'/' + target);
}

// Where the relationships of a part are kept: "xl/workbook.xml" has "xl/_rels/workbook.xml.rels".
QString relationshipsOf(const QString &part)
{
    const QString folder = part.section(u'/', 0, -2);
    const QString name = part.section(u'/', -1);
    return (folder.isEmpty() ? QString() : folder + u'/') + QStringLiteral("_rels/") + name + QStringLiteral(".rels");
}

// The relationship id of the workbook's first sheet (the first tab), or empty.
QString firstSheetId(const QByteArray &workbook)
{
    XmlBytes xml(workbook);
    QXmlStreamReader &reader = xml.reader();
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement() || reader.name() != u"sheet")
            continue;
        // r:id, whichever prefix and relationships namespace the writer used.
        for (const QXmlStreamAttribute &attribute : reader.attributes()) {
            // The namespace test passes over a plain id attribute, and sheetId has another local
            // name, so neither is taken for the relationship id.
            if (attribute.name() == u"id" && !attribute.namespaceUri().isEmpty())
                return attribute.value().toString();
        }
        // Only the first sheet element is looked at. If it has no relationship id, the answer is
        // empty and partsOf() picks a sheet by name instead.
        return {};
    }
    return {};
}

// Names in natural order: "sheet2" before "sheet10"; letters without regard to case.
bool naturalLess(const QString &a, const QString &b)
{
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a.at(i)) && isDigit(b.at(j))) {
            qsizetype endA = i;
            qsizetype endB = j;
            while (endA < a.size() && isDigit(a.at(endA)))
                ++endA;
            while (endB < b.size() && isDigit(b.at(endB)))
                ++endB;
            // Leading zeros are skipped but the last digit stays, so "000" compares as "0" and not
            // as an empty number.
            while (i < endA - 1 && a.at(i) == u'0')
                ++i;
            while (j < endB - 1 && b.at(j) == u'0')
                ++j;
            const QStringView numberA = QStringView(a).sliced(i, endA - i);
            const QStringView numberB = QStringView(b).sliced(j, endB - j);
            // Without leading zeros the longer number is the larger one, and numbers of equal
            // length compare like text. Nothing is converted, so a run of digits may have any
            // length: "2" comes before "10" because 1 is less than 2.
            if (numberA.size() != numberB.size())
                return numberA.size() < numberB.size();
            if (numberA != numberB)
                return numberA < numberB;
            i = endA;
            j = endB;
            continue;
        }
        const QChar foldedA = a.at(i).toCaseFolded();
        const QChar foldedB = b.at(j).toCaseFolded();
        if (foldedA != foldedB)
            return foldedA < foldedB;
        ++i;
        ++j;
    }
    // One name has run out here, and the one with less left comes first: "sheet" before "sheet1".
    return a.size() - i < b.size() - j;
}

// Looks the name up first and reads the entry under the name find() returns. A name without an
// entry gives nullopt.
std::optional<QByteArray> readPart(ZipArchive::Reader &zip, const QString &name)
{
    const std::optional<QString> stored = zip.find(name);
    if (!stored)
        return std::nullopt;
    return zip.read(*stored);
}

// Archive names of the two parts read() needs. An empty sheet means none was found, while
// sharedStrings may name a part the archive does not hold.
struct Parts
{
    QString sheet;
    QString sharedStrings;
};

// The first sheet and the shared strings, as the workbook's relationships name them. A workbook
// without them has its sheets taken by number and the shared strings by their usual name.
Parts partsOf(ZipArchive::Reader &zip)
{
    Parts parts;
    QString workbook = QStringLiteral("xl/workbook.xml");
    if (const auto packageRelations = readPart(zip, QStringLiteral("_rels/.rels"))) {
        for (const Relationship &relation : relationships(*packageRelations)) {
            // Only the end of the type is compared, as the namespace before it differs between the
            // variants of the format.
            if (relation.type.endsWith(QStringLiteral("/officeDocument"))) {
                workbook = resolve(QString(), relation.target);
                break;
            }
        }
    }
    const std::optional<QByteArray> book = readPart(zip, workbook);
    const std::optional<QByteArray> bookRelations = readPart(zip, relationshipsOf(workbook));
    if (book && bookRelations) {
        const QString sheetId = firstSheetId(*book);
        for (const Relationship &relation : relationships(*bookRelations)) {
            // The test for an empty sheetId matters: without it, a relationship lacking an Id
            // would match a workbook whose first sheet has none.
            if (parts.sheet.isEmpty() && !sheetId.isEmpty() && relation.id == sheetId)
                parts.sheet = resolve(workbook, relation.target);
            else if (parts.sharedStrings.isEmpty() && relation.type.endsWith(QStringLiteral("/sharedStrings")))
                parts.sharedStrings = resolve(workbook, relation.target);
        }
    }
    // Also reached when the relationships name a sheet that is not in the archive. Only files
    // directly in the worksheets folder count, sorted by number so that sheet2.xml is taken before
    // sheet10.xml; with no such file the name stays empty.
    if (parts.sheet.isEmpty() || !zip.find(parts.sheet)) {
        QStringList sheets;
        const QString folder = QStringLiteral("xl/worksheets/");
        for (const QString &name : zip.names()) {
            if (name.startsWith(folder, Qt::CaseInsensitive) && name.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive) &&
                !name.mid(folder.size()).contains(u'/'))
                sheets.append(name);
        }
        std::sort(sheets.begin(), sheets.end(), naturalLess);
        parts.sheet = sheets.value(0);
    }
    if (parts.sharedStrings.isEmpty())
        parts.sharedStrings = QStringLiteral("xl/sharedStrings.xml");
    return parts;
}

// One non-empty cell, with its row and column counted from 0.
struct Cell
{
    int row;
    int column;
    QString text;
};

// The value of the cell the reader is on, as its type says.
QString cellValue(QXmlStreamReader &reader, const QStringList &shared)
{
    // Read before the loop, because the attributes belong to the start tag and are gone once the
    // reader moves on.
    const QString type = reader.attributes().value(QStringLiteral("t")).toString();
    QString value;
    // Only the cell itself is counted: each child is consumed whole, so the next end tag seen at
    // this level is the cell's own. A formula is skipped like other unknown children, leaving the
    // result stored in <v>.
    int depth = 1;
    while (!reader.atEnd() && depth > 0) {
        reader.readNext();
        if (reader.isEndElement()) {
            --depth;
        } else if (reader.isStartElement()) {
            if (reader.name() == u"v")
                value = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            else if (reader.name() == u"is")
                value = textOf(reader);
            else
                reader.skipCurrentElement();
        }
    }
    // For type "s" the value is a position in the shared strings, so 3 means the fourth. A
    // position that is not a number or lies outside the list gives an empty text, which
    // sheetCells() then drops. The other types keep their text as the file has it: a number is not
    // formatted.
    if (type == u"s") {
        bool ok = false;
        const qsizetype index = value.trimmed().toLongLong(&ok);
        return ok ? shared.value(index) : QString();
    }
    return value;
}

// The non-empty cells of a sheet; none past the limits.
std::optional<std::vector<Cell>> sheetCells(const QByteArray &data, const QStringList &shared)
{
    std::vector<Cell> cells;
    XmlBytes xml(data);
    QXmlStreamReader &reader = xml.reader();
    // The position of the last row and cell seen. Starting at -1 puts a first row or cell without
    // a reference at 0.
    int row = -1;
    int column = -1;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        if (reader.name() == u"row") {
            bool ok = false;
            // Row numbers in the file count from 1, so r="5" becomes 4. The cap comes before the
            // cast to int: a huge number turns into 1048576, which the next test refuses, instead
            // of wrapping round.
            const qint64 number = reader.attributes().value(QStringLiteral("r")).toLongLong(&ok);
            // A row without its number follows the one before.
            row = ok && number > 0 ? int(qMin<qint64>(number, kExcelRows + 1) - 1) : row + 1;
            if (row >= kExcelRows)
                return std::nullopt;
            // Each row starts again from the left, so its first cell without a reference lands in
            // column 0.
            column = -1;
            continue;
        }
        if (reader.name() != u"c" || row < 0)
            continue;
        // A cell without its reference follows the one before it in the row.
        const int referenced = columnOf(reader.attributes().value(QStringLiteral("r")));
        // Set before the value is checked, so an empty cell still moves on those that follow it.
        // After a cell "C4", one without a reference goes to column 3.
        column = referenced >= 0 ? referenced : column + 1;
        QString value = cellValue(reader, shared);
        if (value.isEmpty())
            continue;
        // Tested only for cells with text. Blank cells that merely carry formatting don't use up
        // the limits, however far right they reach.
        if (column >= maxColumns || qint64(cells.size()) >= maxCells)
            return std::nullopt;
        cells.push_back(Cell{row, column, std::move(value)});
    }
    // The loop also ends at broken XML, so this tells a finished sheet from one cut short, which
    // is refused instead of being returned in part.
    if (reader.hasError())
        return std::nullopt;
    return cells;
}

// The rows of the cells, each cut at its last non-empty cell; none when they would hold more than
// maxCells. A cell given twice keeps its later value.
std::optional<Rows> rowsOf(std::vector<Cell> cells)
{
    // Stable, so two cells with the same position keep their order in the file and the later one
    // is written last below.
    std::stable_sort(cells.begin(), cells.end(), [](const Cell &a, const Cell &b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    qint64 total = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // At the last cell of each row its column + 1 is the full width, gaps included: a lone
        // cell in column 99 counts as 100. This is summed before any row is sized, so a few
        // far-off cells can't claim more than maxCells.
        if (i + 1 == cells.size() || cells[i + 1].row != cells[i].row)
            total += cells[i].column + 1;
    }
    if (total > maxCells)
        return std::nullopt;
    Rows rows;
    // After the sort the last cell has the highest row. Rows without cells stay in the result as
    // empty lists, which keeps an index in the result equal to the row in the sheet; no cells at
    // all give no rows.
    if (!cells.empty())
        rows.resize(cells.back().row + 1);
    for (Cell &cell : cells) {
        QStringList &row = rows[cell.row];
        if (row.size() <= cell.column)
            row.resize(cell.column + 1);
        row[cell.column] = std::move(cell.text);
    }
    return rows;
}

} // namespace

// Builds the five parts a minimal workbook needs and saves them. Cells hold their text inline, so
// neither a shared strings part nor a styles part is written. True only when the finished file is
// in place.
bool write(const QString &path, const Rows &rows, const QString &sheetName)
{
    const QByteArray types = xml([](QXmlStreamWriter &writer) {
        const QString ns = QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types");
        writer.writeDefaultNamespace(ns);
        writer.writeStartElement(ns, QStringLiteral("Types"));
        // One entry of the content types: Default goes by file extension, Override names a single
        // part. The workbook and the sheet need an Override, as the default for xml says nothing
        // about their kind.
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
        // Must equal the Id that relationship() writes, since this is how the workbook finds its
        // sheet.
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
                // Marks each value as inline text, so "007" keeps its zeros and a value starting
                // with "=" is not taken as a formula.
                writer.writeAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
                writer.writeStartElement(kMain, QStringLiteral("is"));
                writer.writeStartElement(kMain, QStringLiteral("t"));
                // Without it a reader may drop spaces at the start and end of the text.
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
    // The names here must match the parts listed in the content types. Each target counts from the
    // folder of the part that owns it: the package names "xl/workbook.xml", the workbook just
    // "worksheets/sheet1.xml".
    const QList<ZipArchive::Entry> entries{
        {QStringLiteral("[Content_Types].xml"), types},
        {QStringLiteral("_rels/.rels"), relationship(kOfficeRelations + QStringLiteral("/officeDocument"),
                                                     QStringLiteral("xl/workbook.xml"))},
        {QStringLiteral("xl/workbook.xml"), workbook},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         relationship(kOfficeRelations + QStringLiteral("/worksheet"),
                      QStringLiteral("worksheets/sheet1.xml"))},
        {QStringLiteral("xl/worksheets/sheet1.xml"), sheet},
    };
    // Nothing appears at the path until commit(). A write that failed makes commit() return false,
    // and a file already there stays as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(ZipArchive::pack(entries));
    return file.commit();
}

// Returns nullopt when the file can't be opened, mapped or understood, or is past the limits. A
// sheet without any text is no failure and gives empty rows.
std::optional<Rows> read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() <= 0)
        return std::nullopt;
    // Mapped rather than read: only the parts of the sheet are ever touched, not its pictures.
    const uchar *mapped = file.map(0, file.size());
    if (!mapped)
        return std::nullopt;
    // Does not copy the bytes, so the mapping has to outlast the archive and its reader. It does,
    // as `file` is declared first and destroyed last; the rows returned hold strings of their own.
    const QByteArray archive = QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), qsizetype(file.size()));
    std::optional<ZipArchive::Reader> zip = ZipArchive::Reader::open(archive);
    if (!zip)
        return std::nullopt;
    const Parts parts = partsOf(*zip);
    if (parts.sheet.isEmpty())
        return std::nullopt;
    QStringList shared;
    // A workbook need not have shared strings. Asking find() first separates that case, which
    // leaves the list empty, from a part that is there but can't be read, which fails the whole
    // read.
    if (zip->find(parts.sharedStrings)) {
        const std::optional<QByteArray> data = readPart(*zip, parts.sharedStrings);
        if (!data)
            return std::nullopt;
        shared = sharedStrings(*data);
    }
    const std::optional<QByteArray> sheet = readPart(*zip, parts.sheet);
    if (!sheet)
        return std::nullopt;
    std::optional<std::vector<Cell>> cells = sheetCells(*sheet, shared);
    if (!cells)
        return std::nullopt;
    return rowsOf(std::move(*cells));
}

} // namespace XlsxSheet
