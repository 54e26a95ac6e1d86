#pragma once

#include <QString>

// A form field a check refused: the form key it belongs to and the text the form shows for it.
// Checks return the refusals in form order; the first one is shown in the toast.
struct FieldRefusal
{
    QString field;
    QString message;
    bool operator==(const FieldRefusal &) const = default;
};
