/*
 * Turns a request into the bytes of a multipart form body. encode() passes the top-level entries
 * to an Encoder, which recurses into maps and lists and collects text fields and file parts in two
 * buffers, so that files follow the fields however they were mixed. encode() and contentType()
 * must get the same boundary, since the receiver splits the body by the one the header names.
 */
#include "base/multipart.h"

#include "base/request.h"

#include <QRandomGenerator>

namespace Multipart {
namespace {

// A raw quote or line break would end the quoted name early. The pair CR LF is replaced first;
// otherwise one break would turn into two.
QByteArray escapeName(const QString &name)
{
    QByteArray bytes = name.toUtf8();
    bytes.replace("\r\n", "%0D%0A");
    bytes.replace('\r', "%0D%0A");
    bytes.replace('\n', "%0D%0A");
    bytes.replace('"', "%22");
    return bytes;
}

struct Encoder
{
    const QByteArray &boundary;
    QByteArray fields;
    QByteArray files;

    void field(const QString &name, const QString &value)
    {
        fields += "--" + boundary + "\r\ncontent-disposition: form-data; name=\"" + escapeName(name)
                  + "\"\r\n\r\n" + value.toUtf8() + "\r\n";
    }

    void file(const QString &name, const FilePart &part)
    {
        files += "--" + boundary + "\r\ncontent-disposition: form-data; name=\"" + escapeName(name)
                 + "\"; filename=\"" + escapeName(part.fileName) + "\"\r\ncontent-type: " + part.mediaType
                 + "\r\n\r\n" + part.bytes + "\r\n";
    }

    void value(const QString &name, const RequestValue &value)
    {
        switch (value.kind()) {
        case RequestValue::Kind::Map:
            // Key b inside map a gives the name a[b]; an empty map adds no field at all.
            for (const auto &[key, item] : value.mapEntries())
                this->value(name + u'[' + key + u']', item);
            break;
        case RequestValue::Kind::List: {
            int index = 0;
            for (const RequestValue &item : value.listItems()) {
                // Plain items repeat the bare name and only nested ones carry their index: list a
                // holding 5 and a map with key b gives the fields a and a[1][b].
                if (item.kind() == RequestValue::Kind::Map || item.kind() == RequestValue::Kind::List)
                    this->value(name + u'[' + QString::number(index) + u']', item);
                else
                    this->value(name, item);
                ++index;
            }
            break;
        }
        case RequestValue::Kind::File:
            file(name, value.file());
            break;
        // A null arrives here too and goes out as a field with empty text.
        default:
            field(name, value.scalarText());
            break;
        }
    }
};

} // namespace

QByteArray newBoundary()
{
    const quint32 number = QRandomGenerator::global()->generate();
    return QByteArray(boundaryPrefix) + QByteArray::number(number).rightJustified(10, '0');
}

QByteArray encode(const Request &request, const QByteArray &boundary)
{
    Encoder encoder{boundary, {}, {}};
    encoder.fields.reserve(512);
    for (const auto &[key, value] : request.entries())
        encoder.value(key, value);
    return encoder.fields + encoder.files + "--" + boundary + "--\r\n";
}

QByteArray contentType(const QByteArray &boundary)
{
    return "multipart/form-data; boundary=" + boundary;
}

} // namespace Multipart
