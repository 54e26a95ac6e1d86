/*
 * Turns JSON values of uncertain type into plain Qt values, answering a mismatch with an empty
 * optional, a fallback or an empty container. The fallback overloads call the optional readers,
 * and text() goes through integer() so that whole numbers print as such. JsonText handles a map
 * that may arrive as an object or as its JSON text. Nothing here keeps state between calls.
 */
#include "base/json_read.h"

#include <QJsonDocument>
#include <QStringList>
#include <QVariant>

#include <cmath>

namespace JsonRead {

std::optional<qint64> integer(const QJsonValue &value)
{
    if (value.isDouble()) {
        // The variant keeps a stored 64-bit integer exact: 9007199254740993 would come back as
        // 9007199254740992 by way of a double.
        const QVariant variant = value.toVariant();
        if (variant.typeId() == QMetaType::LongLong || variant.typeId() == QMetaType::Int)
            return variant.toLongLong();
        const double real = value.toDouble();
        // 9.2e18 lies just below 2^63 (about 9.223e18), so the cast cannot overflow. 3.0 gives 3,
        // while 3.5 gives none.
        if (std::isfinite(real) && real == std::trunc(real) && std::fabs(real) < 9.2e18)
            return qint64(real);
        return std::nullopt;
    }
    if (value.isString()) {
        bool ok = false;
        const qint64 result = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return result;
    }
    return std::nullopt;
}

qint64 integer(const QJsonValue &value, qint64 fallback)
{
    return integer(value).value_or(fallback);
}

std::optional<double> number(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double result = value.toString().trimmed().toDouble(&ok);
        // Qt parses "inf" and "nan" as numbers, so the finite check turns them away.
        if (ok && std::isfinite(result))
            return result;
    }
    return std::nullopt;
}

QString text(const QJsonValue &value, const QString &fallback)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        // Whole numbers go first to keep all their digits: 1234567890123456789 would print as
        // 1.23456789012346e+18 with the format below.
        if (const auto whole = integer(value))
            return QString::number(*whole);
        return QString::number(value.toDouble(), 'g', 15);
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return fallback;
    }
}

std::optional<bool> boolean(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    if (value.isString()) {
        const QString text = value.toString().trimmed().toLower();
        if (text == u"true" || text == u"1")
            return true;
        // Blank text counts as false, while null or a missing key gives none and so leads to the
        // fallback.
        if (text == u"false" || text == u"0" || text.isEmpty())
            return false;
    }
    return std::nullopt;
}

bool boolean(const QJsonValue &value, bool fallback)
{
    return boolean(value).value_or(fallback);
}

QJsonObject object(const QJsonValue &value)
{
    return value.isObject() ? value.toObject() : QJsonObject();
}

QJsonArray array(const QJsonValue &value)
{
    return value.isArray() ? value.toArray() : QJsonArray();
}

// A single record passed by itself, such as {"id": 1, "name": "x"}, gives an empty list, because
// none of its values is a map.
QJsonArray records(const QJsonValue &value)
{
    QJsonArray result;
    if (value.isArray()) {
        for (const QJsonValue &item : value.toArray()) {
            if (item.isObject())
                result.append(item);
        }
    } else if (value.isObject()) {
        const QJsonObject map = value.toObject();
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (it.value().isObject())
                result.append(it.value());
        }
    }
    return result;
}

QStringList textList(const QJsonValue &value)
{
    QStringList result;
    if (value.isArray()) {
        for (const QJsonValue &item : value.toArray()) {
            if (item.isString() || item.isDouble())
                result.append(text(item));
        }
    } else if (value.isString()) {
        for (const QString &part : value.toString().split(u';', Qt::SkipEmptyParts))
            result.append(part.trimmed());
    }
    return result;
}

} // namespace JsonRead

namespace JsonText {

QString compact(const QJsonObject &map)
{
    return QString::fromUtf8(QJsonDocument(map).toJson(QJsonDocument::Compact));
}

QJsonObject object(const QJsonValue &value)
{
    if (value.isObject())
        return value.toObject();
    if (!value.isString())
        return {};
    // Text that fails to parse gives a null document, and object() on that or on a list is the
    // empty map.
    return QJsonDocument::fromJson(value.toString().toUtf8()).object();
}

} // namespace JsonText
