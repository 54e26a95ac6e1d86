#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class StandinService;

// One thing a person presses, for the hostile suite: where it starts (a screen or a dialog the
// suite opens by itself), what is done first while the back-end answers well (filling fields,
// reaching a dialog through the screen's own button), and the press, from which on every reply
// is bad. The suite checks after it what it checks after opening a target, and that the press's
// own request is not sent again and again.
struct ActionRow
{
    // Unique: where it starts and what is pressed ("/site/web 删除网站").
    QString name;
    // The suite's name of the target it starts from: a route ("/site/web", "/ai_build (rows)") or
    // a launcher ("dialog:serverDialog").
    QString start;
    // Before the start opens: adds what the row needs to the stand-in (a second page of
    // keywords), over its wire. Optional.
    std::function<void(StandinService &)> prepare;
    // Once the start has opened and is calm: fills what the press needs and reaches its button
    // (through the dialog the screen opens, when the press is in one). False when something to
    // fill or reach is missing: the row fails. Optional.
    std::function<bool()> reach;
    // The press, and whatever follows it before its request goes (a confirmation answered).
    // False when what is to be pressed is missing.
    std::function<bool()> press;
    // The dialogs (class names) the row reaches on its way, or that its press opens: every
    // dialog class of the client has a row or a launcher entry. The start and the dialogs are
    // written as literals in the row: tools/check_action_rows.py reads them from the source.
    QStringList dialogs;
    // The routes the row reaches on its way to the press besides its start (a batch screen the
    // websites screen opens with a website ticked): the route on top when it presses, or one
    // shown on the way. The suite checks that the row did reach each one; like the start, they
    // are written as literals, and a route reached here needs no row starting from it.
    QStringList routes;
    // The method the press sends. Optional: by default the press's request is the first one
    // after the press that the start had not sent before it, nor of a method it sent more than
    // once by itself (a refresh on a timer). Named, the first request of that method after the
    // press.
    QString method;
    // Fields the press's request holds ("page=2"), with the method named: the first request of
    // that method holding them. For a press whose method a timer of the start sends too, with
    // fields of its own each time (the websites' refresh and the sites it asks after again, the
    // articles' poll of the running ones).
    QStringList fields;
};

// Every row, in a fixed order.
QList<ActionRow> actionTable();

// The rows of each part of the client, one file each.
QList<ActionRow> accountAndServerActions();
QList<ActionRow> siteBuildingAndCodeActions();
QList<ActionRow> articleWritingAndProductActions();
