/*
 * Presents a combo box as a form field whose choice is m_value, the id of an entry as text. Each
 * row stores its id text as item data, and findData() leads from a value to its row. m_value may
 * name an entry the box does not have; value() decides whether it counts. A user's choice and
 * choose() both pass through onActivated(), which reports to onChange, while the owner's updates
 * only recheck.
 */
#include "common/forms/dropdown_select.h"

#include "base/json_read.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QJsonObject>

DropdownSelect::DropdownSelect(DropdownSelectOptions options, QWidget *parent)
    : FormField(ToastKind::Error, parent), m_options(std::move(options)), m_value(m_options.selectedValue)
{
    setToastsAgainWhileContinuous(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("dropdownCombo"));
    m_combo->setPlaceholderText(m_options.hint);
    // The width follows the six characters set below, not the longest label, so entries arriving
    // later do not widen the form.
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_combo->setMinimumContentsLength(6);
    m_combo->view()->setTextElideMode(Qt::ElideRight);
    layout->addWidget(m_combo);
    // activated comes from user action only, so the setCurrentIndex() calls in this class do not
    // run onActivated().
    connect(m_combo, &QComboBox::activated, this, &DropdownSelect::onActivated);
    setFocusProxy(m_combo);
    watchFocus(m_combo);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    rebuild();
}

void DropdownSelect::rebuild()
{
    m_combo->clear();
    for (const QJsonValue &item : m_options.entries.value_or(QJsonArray())) {
        const QJsonObject entry = JsonRead::object(item);
        if (entry.isEmpty())
            continue;
        QString label;
        // The presence of the key decides, not its text: an entry with an empty "title" shows a
        // blank row even if it has a "name".
        if (entry.contains(QStringLiteral("title")))
            label = JsonRead::text(entry.value(QStringLiteral("title")));
        else if (entry.contains(QStringLiteral("name")))
            label = JsonRead::text(entry.value(QStringLiteral("name")));
        else
            continue;
        m_combo->addItem(label, JsonRead::text(entry.value(QStringLiteral("id"))));
    }
    // An empty value goes straight to -1, which shows the hint, so an entry whose id text is empty
    // is not selected by it.
    const int index = m_value.isEmpty() ? -1 : m_combo->findData(m_value);
    m_combo->setCurrentIndex(index);
}

QString DropdownSelect::value() const
{
    // With entries 3 and 4, a stored "7" reads as empty; before any entries are given it reads as
    // "7".
    if (m_options.entries && m_combo->findData(m_value) < 0)
        return {};
    return m_value;
}

void DropdownSelect::setSelectedValue(const QString &value)
{
    m_value = value;
    m_combo->setCurrentIndex(value.isEmpty() ? -1 : m_combo->findData(value));
    recheck();
}

void DropdownSelect::setEntries(const QJsonArray &entries, const QString &selectedValue)
{
    m_options.entries = entries;
    m_value = selectedValue;
    rebuild();
    recheck();
}

void DropdownSelect::choose(const QString &value)
{
    const int index = m_combo->findData(value);
    if (index < 0)
        return;
    // Moving the index in code does not emit activated, so the handler is called by hand. A value
    // without an entry has already returned and changes nothing.
    m_combo->setCurrentIndex(index);
    onActivated(index);
}

void DropdownSelect::onActivated(int index)
{
    m_value = m_combo->itemData(index).toString();
    // The owner hears of the choice before the check, so the check judges whatever the callback
    // has changed, such as new entries.
    if (m_options.onChange)
        m_options.onChange(m_value);
    setCheckMode(CheckMode::Continuous);
    recheck();
}

QStringList DropdownSelect::labels() const
{
    QStringList result;
    for (int i = 0; i < m_combo->count(); ++i)
        result.append(m_combo->itemText(i));
    return result;
}

std::optional<QString> DropdownSelect::valueMessage()
{
    if (!m_options.valueCheck)
        return std::nullopt;
    // The check is given value() rather than m_value, so a choice no entry has is judged as empty.
    return m_options.valueCheck(value());
}
