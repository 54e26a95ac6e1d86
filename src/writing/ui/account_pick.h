#pragma once

#include <QCoroTask>
#include <QJsonObject>

// What a pick of an account in a choice comes to. An account that is not configured (status
// other than 1) opens the account dialog first; the pick is taken only when the dialog returns
// an account.
struct AccountPick
{
    enum class Outcome {
        Kept,    // the dialog was closed without saving: the previous choice stays
        Deleted, // the account was deleted there: it leaves the choices
        Taken,   // account is the choice now (the saved account, or the picked one as it was)
    };
    Outcome outcome = Outcome::Kept;
    QJsonObject account;

    // The placeholder (id 0) and configured accounts are taken at once.
    static QCoro::Task<AccountPick> of(QJsonObject account);
};
