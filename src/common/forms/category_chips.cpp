/*
 * Keeps a map with two matching arrays, cate_keys and cate_list, and draws a chip for each entry
 * of cate_list with the add control behind them. The static functions work out a new map and leave
 * the given one unchanged. addCategory() and removeCategory() store that result in m_value,
 * redraw, and then tell the owner through m_onChange. Each redraw builds the chips anew from
 * m_value, so the index held by a chip's delete button matches the current list.
 */
#include "common/forms/category_chips.h"

#include "base/json_read.h"
#include "common/dialogs/dialog_launcher.h"
#include "common/style/flow_layout.h"
#include "common/pictures/icons.h"
#include "common/overlay/overlay.h"
#include "common/style/style.h"
#include "common/style/tap_area.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QPointer>
#include <QToolButton>

#include <algorithm>

namespace {

const QString kKeys = QStringLiteral("cate_keys");
const QString kList = QStringLiteral("cate_list");
// The widest a chip grows before its label wraps.
constexpr int kChipMaxWidth = 260;

// One chosen category: its label (wrapping at any character) and its delete button. Its size
// hint is its height at the width it gets, at most kChipMaxWidth.
class Chip final : public QFrame
{
public:
    Chip(const QString &label, std::function<void()> onRemove)
    {
        setObjectName(QStringLiteral("categoryChip"));
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(10, 4, 4, 4);
        layout->setSpacing(4);
        auto *text = new TextLabel(label);
        text->setObjectName(QStringLiteral("categoryChipLabel"));
        text->setTextRole(QStringLiteral("small"));
        text->setColor(Style::text87);
        text->setWrap(TextLabel::Wrap::Anywhere);
        layout->addWidget(text, 1);
        QToolButton *remove = UiHelpers::smallIconButton(commonIcon(QStringLiteral("close")), std::move(onRemove),
                                                         QStringLiteral("删除"), 18, 14);
        remove->setObjectName(QStringLiteral("removeCategoryButton"));
        layout->addWidget(remove, 0, Qt::AlignVCenter);
        m_label = text;
    }

    QString label() const { return m_label->text(); }

    // A chip that needs 180 keeps that width; one that needs 400 is held to 260 and gets the
    // height its wrapped label takes there.
    QSize sizeHint() const override
    {
        const int width = std::min(QFrame::sizeHint().width(), kChipMaxWidth);
        return {width, layout()->heightForWidth(width)};
    }

private:
    TextLabel *m_label = nullptr;
};

} // namespace

// Only the map and the callback are moved out of options; its add text and tool tip are still read
// below.
CategoryChips::CategoryChips(CategoryChipsOptions options, QWidget *parent)
    : QWidget(parent), m_value(std::move(options.value)), m_onChange(std::move(options.onChange))
{
    setObjectName(QStringLiteral("categoryChips"));
    m_flow = new FlowLayout(this, 8, 6);

    auto *icon = new QToolButton;
    icon->setProperty("buttonRole", QStringLiteral("icon"));
    icon->setAutoRaise(true);
    icon->setIcon(commonIcon(QStringLiteral("add"), Style::indigoAccent));
    icon->setIconSize(QSize(18, 18));
    icon->setFixedSize(19, 19);
    // Lets a click on the icon fall through to the row around it, which runs addCategory(); the
    // tool button would otherwise take the click itself.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *text = new TextLabel(options.addText);
    text->setTextRole(QStringLiteral("small"));
    text->setColor(Style::indigoAccent);
    text->setMaxLines(1);
    m_add = UiHelpers::labelledTapRow(icon, [this] { addCategory(); }, text, QMargins(2, 4, 6, 4),
                                      options.addToolTip, 2);
    m_add->setObjectName(QStringLiteral("addCategoryButton"));
    m_add->setParent(this);
    // Needs both m_flow and m_add, so it comes last.
    redraw();
}

void CategoryChips::setValue(const QJsonObject &value)
{
    m_value = value;
    redraw();
}

QStringList CategoryChips::labels() const
{
    QStringList out;
    // The cast holds because redraw() puts nothing but Chip objects into m_chips.
    for (QWidget *chip : m_chips)
        out.append(static_cast<Chip *>(chip)->label());
    return out;
}

QWidget *CategoryChips::removeButton(int index) const
{
    if (index < 0 || index >= m_chips.size())
        return nullptr;
    return m_chips.at(index)->findChild<QToolButton *>(QStringLiteral("removeCategoryButton"));
}

// A path of ["A", "", "B"] with the name "C" gives "A > B > C". Blanks are dropped before the name
// is added, so an empty name still leaves a trailing separator.
QString CategoryChips::chipLabel(const QJsonObject &category)
{
    QStringList parts = JsonRead::textList(category.value(QStringLiteral("path")));
    // A path given as one text is one name, not a list to split.
    if (category.value(QStringLiteral("path")).isString())
        parts = QStringList{category.value(QStringLiteral("path")).toString()};
    parts.removeAll(QString());
    parts.append(JsonRead::text(category.value(QStringLiteral("name"))));
    return parts.join(QStringLiteral(" > "));
}

std::optional<QJsonObject> CategoryChips::withCategory(const QJsonObject &value, const QJsonObject &category)
{
    const QJsonValue key = category.value(QStringLiteral("uni_key"));
    QJsonArray keys = JsonRead::array(value.value(kKeys));
    // Only cate_keys decides whether a category is chosen already; cate_list is not searched. Keys
    // are compared, and stored, as text.
    for (const QJsonValue &chosen : std::as_const(keys)) {
        if (JsonRead::text(chosen) == JsonRead::text(key))
            return std::nullopt;
    }
    QJsonArray list = JsonRead::array(value.value(kList));
    keys.append(JsonRead::text(key));
    list.append(category);
    // Starting from a copy of the whole map carries the owner's other keys over.
    QJsonObject out = value;
    out.insert(kKeys, keys);
    out.insert(kList, list);
    return out;
}

QJsonObject CategoryChips::withoutCategory(const QJsonObject &value, int index)
{
    QJsonArray list = JsonRead::array(value.value(kList));
    if (index < 0 || index >= list.size())
        return value;
    // A copy, since the entry is needed for its uni_key after it has left the list.
    const QJsonValue category = list.at(index);
    // The search ends at index at the latest, where the entry equals itself, so exactly one goes.
    // For [A, B, A] and index 2, the first A is removed and [B, A] remains.
    for (qsizetype i = 0; i <= index; ++i) {
        if (list.at(i) == category) {
            list.removeAt(i);
            break;
        }
    }
    QJsonArray keys = JsonRead::array(value.value(kKeys));
    // The key is found by its text, not by index, so the right one goes even if the two arrays are
    // ordered differently. If no key matches, cate_keys stays as it was.
    const QString key = JsonRead::text(JsonRead::object(category).value(QStringLiteral("uni_key")));
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (JsonRead::text(keys.at(i)) == key) {
            keys.removeAt(i);
            break;
        }
    }
    QJsonObject out = value;
    out.insert(kKeys, keys);
    out.insert(kList, list);
    return out;
}

QCoro::Task<> CategoryChips::addCategory()
{
    QPointer self(this);
    const std::optional<QJsonObject> picked = co_await DialogLauncher::openCategoryTreePicker();
    if (!self || !picked)
        co_return;
    // Reads m_value after the wait, so a map the owner set while the picker was open is the one
    // extended.
    const std::optional<QJsonObject> added = withCategory(m_value, *picked);
    if (!added) {
        showErrorToast(QStringLiteral("当前分类已存在"));
        co_return;
    }
    m_value = *added;
    redraw();
    // Called last, when m_value and the chips already agree.
    if (m_onChange)
        m_onChange(m_value);
}

// An index outside cate_list leaves the map unchanged, but the redraw and the callback still
// happen.
void CategoryChips::removeCategory(int index)
{
    m_value = withoutCategory(m_value, index);
    redraw();
    if (m_onChange)
        m_onChange(m_value);
}

void CategoryChips::redraw()
{
    // takeAt() gives up the layout item, which is deleted here; the widget it held lives on, which
    // m_add relies on.
    while (m_flow->count() > 0)
        delete m_flow->takeAt(0);
    // A redraw may be running inside the click of a chip's own delete button, so the chip must
    // outlive this call: deleteLater() waits for the event loop, and hide() takes it off the
    // screen until then.
    for (QWidget *chip : std::as_const(m_chips)) {
        chip->hide();
        chip->deleteLater();
    }
    m_chips.clear();
    const QJsonArray list = JsonRead::array(m_value.value(kList));
    for (qsizetype i = 0; i < list.size(); ++i) {
        const int index = int(i);
        auto *chip = new Chip(chipLabel(JsonRead::object(list.at(i))), [this, index] { removeCategory(index); });
        chip->setParent(this);
        m_flow->addWidget(chip);
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        chip->show();
        m_chips.append(chip);
    }
    // The same add control is used again after each redraw; adding it last puts it behind the
    // chips.
    m_flow->addWidget(m_add);
    // The row may now need another height, so the surrounding layout has to ask again.
    updateGeometry();
}
