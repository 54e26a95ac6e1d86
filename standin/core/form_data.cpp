/*
 * Turns the raw bytes of a multipart body into an ordered list of parts and answers lookups by
 * name over that list. The boundary comes from the content type; decode then walks the body from
 * delimiter to delimiter and yields a form once it meets the closing one, so a body that breaks
 * off earlier gives none. Lookups scan the list and compare names exactly, and file parts take
 * part in them like plain fields.
 */
#include "form_data.h"

namespace {

QByteArray boundaryOf(const QByteArray &contentType)
{
    for (QByteArray parameter : contentType.split(';')) {
        parameter = parameter.trimmed();
        if (parameter.toLower().startsWith("boundary=")) {
            // Skips the nine characters of "boundary=". The value is cut from the parameter as
            // sent, not from the lowered copy, because it is compared with the body byte by byte.
            QByteArray value = parameter.mid(9).trimmed();
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
                value = value.mid(1, value.size() - 2);
            return value;
        }
    }
    return {};
}

// The value of name="..." in a content-disposition line.
std::optional<QByteArray> quotedParameter(const QByteArray &line, const QByteArray &parameter)
{
    const QByteArray key = parameter + "=\"";
    qsizetype start = 0;
    while ((start = line.indexOf(key, start)) >= 0) {
        // "name" must not match the end of "filename".
        if (start == 0 || line.at(start - 1) == ' ' || line.at(start - 1) == ';') {
            const qsizetype from = start + key.size();
            const qsizetype end = line.indexOf('"', from);
            if (end < 0)
                return std::nullopt;
            return line.mid(from, end - from);
        }
        // Goes on behind the rejected match. In form-data; filename="a"; name="b" the first hit
        // for name=" follows an "e" and is passed over, the second follows a space and gives b.
        start += key.size();
    }
    return std::nullopt;
}

} // namespace

std::optional<FormData> FormData::decode(const QByteArray &contentTypeHeader, const QByteArray &body)
{
    if (!contentTypeHeader.trimmed().toLower().startsWith("multipart/form-data"))
        return std::nullopt;
    const QByteArray boundary = boundaryOf(contentTypeHeader);
    if (boundary.isEmpty())
        return std::nullopt;
    const QByteArray delimiter = "--" + boundary;
    FormData form;
    qsizetype position = body.indexOf(delimiter);
    if (position < 0)
        return std::nullopt;
    while (true) {
        // Each round starts with position on a delimiter. What follows it decides: two dashes end
        // the form, a line break opens a part, anything else is malformed.
        position += delimiter.size();
        if (body.mid(position, 2) == "--")
            return form;
        if (body.mid(position, 2) != "\r\n")
            return std::nullopt;
        position += 2;
        const qsizetype headerEnd = body.indexOf("\r\n\r\n", position);
        if (headerEnd < 0)
            return std::nullopt;
        // The line break before the delimiter belongs to the delimiter, so a value keeps its own
        // bytes exactly. For an empty value next equals headerEnd + 4 and the length below becomes
        // 0.
        const qsizetype next = body.indexOf(QByteArray("\r\n" + delimiter), headerEnd + 4);
        if (next < 0)
            return std::nullopt;
        FormPart part;
        for (const QByteArray &rawLine : body.mid(position, headerEnd - position).split('\n')) {
            const QByteArray line = rawLine.trimmed();
            const QByteArray lower = line.toLower();
            if (lower.startsWith("content-disposition:")) {
                const auto name = quotedParameter(line, "name");
                if (!name)
                    return std::nullopt;
                part.name = QString::fromUtf8(*name);
                if (const auto fileName = quotedParameter(line, "filename")) {
                    part.isFile = true;
                    part.fileName = QString::fromUtf8(*fileName);
                }
            } else if (lower.startsWith("content-type:")) {
                part.contentType = line.mid(13).trimmed();
            }
        }
        part.value = body.mid(headerEnd + 4, next - headerEnd - 4);
        form.m_parts.append(std::move(part));
        // Steps over the line break only, which puts the next round on the delimiter itself.
        position = next + 2;
    }
}

bool FormData::contains(const QString &name) const
{
    for (const FormPart &part : m_parts) {
        if (part.name == name)
            return true;
    }
    return false;
}

QString FormData::text(const QString &name, const QString &fallback) const
{
    for (const FormPart &part : m_parts) {
        if (part.name == name)
            return QString::fromUtf8(part.value);
    }
    return fallback;
}

qint64 FormData::integer(const QString &name, qint64 fallback) const
{
    bool ok = false;
    // A missing field reads as empty text, which does not parse, so missing, empty and non-numeric
    // values all end in the fallback.
    const qint64 value = text(name).trimmed().toLongLong(&ok);
    return ok ? value : fallback;
}

QStringList FormData::texts(const QString &name) const
{
    QStringList result;
    for (const FormPart &part : m_parts) {
        if (part.name == name)
            result.append(QString::fromUtf8(part.value));
    }
    return result;
}

QStringList FormData::names() const
{
    QStringList result;
    for (const FormPart &part : m_parts)
        result.append(part.name);
    return result;
}
