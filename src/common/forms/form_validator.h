#pragma once

#include <QList>
#include <QPointer>

#include <initializer_list>

class FormField;

// The check of one form: runs every field's check in the order the fields were added (value
// checks also store the values into the owner's form, so none is skipped) and answers whether
// all of them passed. The first invalid field toasts its message and gets the red border; the
// later ones find the overlay busy and stay quiet. Fields hidden in the form are left out.
class FormValidator final
{
public:
    FormValidator() = default;
    FormValidator(std::initializer_list<FormField *> fields);

    void addField(FormField *field);
    void removeField(FormField *field);
    QList<FormField *> fields() const;

    bool validate() const;

private:
    QList<QPointer<FormField>> m_fields;
};
