/*
 * Holds guarded pointers to a form's fields in the order they were added and runs their checks in
 * that order. A field destroyed in the meantime becomes null in the list and is passed over.
 */
#include "common/forms/form_validator.h"

#include "common/forms/form_field.h"

namespace {
// A field hidden by itself or by a container inside its window is not part of the form now.
bool isHiddenInForm(const QWidget *field)
{
    // isHidden rather than isVisible, so fields of a window that is not on screen yet still count.
    // The window's own state is not looked at.
    for (const QWidget *widget = field; widget && !widget->isWindow(); widget = widget->parentWidget()) {
        if (widget->isHidden())
            return true;
    }
    return false;
}
} // namespace

FormValidator::FormValidator(std::initializer_list<FormField *> fields)
{
    for (FormField *field : fields)
        addField(field);
}

void FormValidator::addField(FormField *field)
{
    // A field added twice is still checked once per run.
    if (field && !m_fields.contains(field))
        m_fields.append(field);
}

void FormValidator::removeField(FormField *field)
{
    m_fields.removeAll(field);
}

QList<FormField *> FormValidator::fields() const
{
    QList<FormField *> result;
    for (const QPointer<FormField> &field : m_fields) {
        if (field)
            result.append(field.data());
    }
    return result;
}

bool FormValidator::validate() const
{
    bool valid = true;
    for (FormField *field : fields()) {
        if (isHiddenInForm(field))
            continue;
        if (!field->validate())
            valid = false;
    }
    return valid;
}
