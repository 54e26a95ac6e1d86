#pragma once

#include <QJsonObject>
#include <QString>

// What the accounts page shows of one account: the section and card it gets, the card's
// texts and whether the account is configured.
struct ApiAccountCardState
{
    enum class Section { None, Text, Image, Translation };
    enum class Kind { None, FourKey, Key, Translation };

    Section section = Section::None;
    Kind kind = Kind::None;
    QString title;
    QString firstLine;
    QString secondLine;
    // Its provider's credential field holds a value.
    bool configured = false;
    int width = keyCardWidth;
    int height = 130;

    // The widths of the cards: the translation card is the wider one.
    static constexpr int keyCardWidth = 370;
    static constexpr int translationCardWidth = 380;

    static ApiAccountCardState of(const QJsonObject &account);
    // A key or secret as a card shows it: eight "*" in place of a value under 16 characters;
    // from 16 characters on, the first 3, eight "*" and the last 4. An empty value stays empty.
    static QString masked(const QString &value);
};
