#pragma once

#include "common/forms/form_field.h"

#include <QJsonArray>
#include <QString>

#include <functional>
#include <optional>

class QComboBox;

// What the owner gives a DropdownSelect.
struct DropdownSelectOptions
{
    QString hint{};          // shown while nothing is chosen
    QString selectedValue{}; // "" (nothing chosen) or the id text of one entry
    // Maps; each is shown by its "title", else by its "name"; its value is its "id" as text.
    // Entries that are empty or have neither key are left out. None: still on their way
    // (setEntries gives them).
    std::optional<QJsonArray> entries{};
    std::function<std::optional<QString>(const QString &value)> valueCheck{};
    std::function<void(const QString &value)> onChange{};
};

// A choice list of a form. Invalid choices are reported as every FormField does, by the error
// toast; while in Continuous mode a non-empty message is toasted again at each check.
class DropdownSelect final : public FormField
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DropdownSelect)

public:
    explicit DropdownSelect(DropdownSelectOptions options = {}, QWidget *parent = nullptr);

    // The chosen value. Once the entries are there, a value none of them has is no value (the
    // hint shows); while they are on their way, the value given stands.
    QString value() const;
    // The owner's update of the chosen value; a value no entry has shows the hint.
    void setSelectedValue(const QString &value);
    // The owner's update of the entries (and the chosen value).
    void setEntries(const QJsonArray &entries, const QString &selectedValue);
    void setValueCheck(std::function<std::optional<QString>(const QString &)> check)
    {
        m_options.valueCheck = std::move(check);
    }
    void setOnChange(std::function<void(const QString &)> onChange)
    {
        m_options.onChange = std::move(onChange);
    }

    // Chooses the entry with that value as a user would (on change, then a check).
    void choose(const QString &value);

    QComboBox *comboBox() const { return m_combo; }
    // The labels shown, in order.
    QStringList labels() const;

protected:
    std::optional<QString> valueMessage() override;

private:
    void rebuild();
    void onActivated(int index);

    DropdownSelectOptions m_options;
    QString m_value;
    QComboBox *m_combo = nullptr;
};
