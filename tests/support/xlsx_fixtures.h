#pragma once
// .xlsx workbooks made the way spreadsheet programs and libraries write them (deflated parts, a
// workbook naming its sheets through relationships, shared strings), built part by part so that
// a test can vary one detail, and the hostile ones a reader must refuse. Shared by the stand-in's
// import tests and its sheet benchmark.

#include "zip_archive.h"

#include <QByteArray>
#include <QList>

#include <array>
#include <utility>

namespace XlsxFixtures {

using Parts = QList<ZipArchive::Entry>;

inline QByteArray xmlPart(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n" + body;
}

inline QByteArray relationships(const QList<std::array<QByteArray, 3>> &idTypeTarget)
{
    QByteArray body = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (const auto &[id, type, target] : idTypeTarget)
        body += "<Relationship Id=\"" + id + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" +
                type + "\" Target=\"" + target + "\"/>";
    return xmlPart(body + "</Relationships>");
}

// The workbook's tabs in order: name and relationship id each.
inline QByteArray workbook(const QList<std::pair<QByteArray, QByteArray>> &tabs)
{
    QByteArray body = "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                      "<workbookPr/><bookViews><workbookView activeTab=\"0\"/></bookViews><sheets>";
    int number = 0;
    for (const auto &[name, id] : tabs)
        body += "<sheet name=\"" + name + "\" sheetId=\"" + QByteArray::number(++number) + "\" r:id=\"" + id + "\"/>";
    return xmlPart(body + "</sheets><calcPr calcId=\"191029\"/></workbook>");
}

inline QByteArray worksheet(const QByteArray &rows)
{
    return xmlPart("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                   "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                   "<sheetViews><sheetView workbookViewId=\"0\"/></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>"
                   "<sheetData>" +
                   rows + "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\"/></worksheet>");
}

// Each item is the inside of one <si>.
inline QByteArray sharedStrings(const QList<QByteArray> &items)
{
    QByteArray body = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"" +
                      QByteArray::number(items.size()) + "\" uniqueCount=\"" + QByteArray::number(items.size()) + "\">";
    for (const QByteArray &item : items)
        body += "<si>" + item + "</si>";
    return xmlPart(body + "</sst>");
}

inline QByteArray inlineCell(const QByteArray &reference, const QByteArray &text)
{
    const QByteArray r = reference.isEmpty() ? QByteArray() : " r=\"" + reference + "\"";
    return "<c" + r + " t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

// The parts a spreadsheet program writes around the sheets.
inline Parts package(const QByteArray &workbookPart, const QByteArray &workbookRelations)
{
    return Parts{
        {"[Content_Types].xml",
         xmlPart("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                 "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                 "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                 "<Default Extension=\"png\" ContentType=\"image/png\"/></Types>")},
        {"_rels/.rels", relationships({{"rId3", "extended-properties", "docProps/app.xml"},
                                       {"rId1", "officeDocument", "xl/workbook.xml"}})},
        {"docProps/app.xml", xmlPart("<Properties><Application>Spreadsheet</Application></Properties>")},
        {"xl/workbook.xml", workbookPart},
        {"xl/_rels/workbook.xml.rels", workbookRelations},
        {"xl/styles.xml", xmlPart("<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                  "<cellXfs count=\"2\"><xf/><xf/></cellXfs></styleSheet>")},
    };
}

// One sheet at xl/worksheets/sheet1.xml with its shared strings, as spreadsheet programs save it.
inline Parts oneSheet(const QByteArray &rows, const QList<QByteArray> &shared = {})
{
    Parts parts = package(workbook({{"Sheet1", "rId1"}}),
                          relationships({{"rId1", "worksheet", "worksheets/sheet1.xml"},
                                         {"rId2", "styles", "styles.xml"},
                                         {"rId3", "sharedStrings", "sharedStrings.xml"}}));
    parts.append({"xl/worksheets/sheet1.xml", worksheet(rows)});
    parts.append({"xl/sharedStrings.xml", sharedStrings(shared)});
    return parts;
}

inline QByteArray deflated(const Parts &parts)
{
    return ZipArchive::pack(parts, ZipArchive::Packing::Deflated);
}

// The archive with the named entry's declared size replaced, in its local header and in the
// central directory.
inline QByteArray declaringSize(QByteArray archive, const QByteArray &name, quint32 size)
{
    const auto put32 = [&archive](qsizetype at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            archive[at + i] = char((value >> (8 * i)) & 0xff);
    };
    for (qsizetype at = archive.indexOf("PK\x03\x04"); at >= 0; at = archive.indexOf("PK\x03\x04", at + 1)) {
        if (archive.mid(at + 30, name.size()) == name)
            put32(at + 22, size);
    }
    for (qsizetype at = archive.indexOf("PK\x01\x02"); at >= 0; at = archive.indexOf("PK\x01\x02", at + 1)) {
        if (archive.mid(at + 46, name.size()) == name)
            put32(at + 24, size);
    }
    return archive;
}

// The archive with the named entry's checksum wrong, as a damaged download leaves it.
inline QByteArray damaged(QByteArray archive, const QByteArray &name)
{
    for (const QByteArray &signature : {QByteArray("PK\x03\x04"), QByteArray("PK\x01\x02")}) {
        const qsizetype nameAt = signature == "PK\x03\x04" ? 30 : 46;
        const qsizetype crcAt = signature == "PK\x03\x04" ? 14 : 16;
        for (qsizetype at = archive.indexOf(signature); at >= 0; at = archive.indexOf(signature, at + 1)) {
            if (archive.mid(at + nameAt, name.size()) == name)
                archive[at + crcAt] = char(archive[at + crcAt] ^ 0x5a);
        }
    }
    return archive;
}

inline QByteArray twoColumnRows()
{
    return "<row r=\"1\">" + inlineCell("A1", "标题") + inlineCell("B1", "内容") + "</row><row r=\"2\">" +
           inlineCell("A2", "第一篇") + inlineCell("B2", "正文") + "</row>";
}

// A sheet that inflates past every limit (70 MB), whose entry declares 0xFFFFFFFF bytes.
inline QByteArray declaringHugeEntry()
{
    const QByteArray bomb = worksheet(twoColumnRows() + QByteArray(70 * 1024 * 1024, ' '));
    return declaringSize(deflated(oneSheet(bomb)), "xl/worksheets/sheet1.xml", 0xFFFFFFFF);
}

// That many rows, each with one cell at XFD, the last of Excel's 16,384 columns.
inline QByteArray rowsAtXfd(int rows)
{
    QByteArray xml;
    for (int row = 1; row <= rows; ++row) {
        const QByteArray number = QByteArray::number(row);
        xml += "<row r=\"" + number + "\">" + inlineCell("XFD" + number, "x") + "</row>";
    }
    return deflated(oneSheet(xml));
}

// An ordinary sheet of that many rows of a title and a content, to hold the others against.
inline QByteArray ordinaryRows(int rows)
{
    QByteArray xml = "<row r=\"1\">" + inlineCell("A1", "标题") + inlineCell("B1", "内容") + "</row>";
    for (int row = 2; row <= rows; ++row) {
        const QByteArray number = QByteArray::number(row);
        xml += "<row r=\"" + number + "\">" + inlineCell("A" + number, "第" + number + "篇") +
               inlineCell("B" + number, "<p>正文</p>") + "</row>";
    }
    return deflated(oneSheet(xml));
}

} // namespace XlsxFixtures
