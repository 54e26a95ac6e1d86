#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The ways a back-end reply can go wrong, and how each one is made from a well-formed reply.
namespace HostileReplies {

enum class Mode {
    // The body.
    NotJson,
    JsonNotObject,
    Empty,
    // The code.
    CodeMissing,
    CodeZeroText,
    CodeMinusOneText,
    CodeWordText,
    CodeReal,
    CodeNull,
    // Lists, maps and ids, wherever they sit in the reply.
    ListMissing,
    ListNull,
    ListObject,
    ListItemsNotObjects,
    MapIsList,
    IdText,
    IdNegative,
    IdAbove53Bits,
    // Texts.
    TextOneMegabyte,
    TextMarkup,
    // The transport.
    BodyCut,
    ConnectionDrops,
    // Slow: every method of the screen at once.
    NeverAnswers,
    AnswersAfterFiveSeconds,
};

QString name(Mode mode);
// The modes tried one method at a time.
QList<Mode> perMethodModes();
// The modes tried with every method of a screen at once.
QList<Mode> slowModes();
// Whether the mode is made by the transport (cut, drop, hold, delay) rather than by the body.
bool isTransportMode(Mode mode);

// The reply body the mode makes of a well-formed one; a transport mode returns it unchanged.
QByteArray apply(Mode mode, const QByteArray &wellFormed);

// Marks the markup texts, so that a check can find where they were shown.
inline constexpr char16_t markupMarker[] = u"<b>hostile</b>";

} // namespace HostileReplies
