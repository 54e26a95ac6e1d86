#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class FlowLayout;
class TapArea;

// What the owner gives its CategoryChips.
struct CategoryChipsOptions
{
    // The owner's map: its "cate_keys" (the uni_key of each chosen category) and "cate_list" (the
    // categories themselves, in the same order). Its other keys are kept as they are.
    QJsonObject value{};
    // The whole map after each add or remove (the owner keeps it); the chips have redrawn already.
    std::function<void(const QJsonObject &value)> onChange{};
    // The add control's text and tool tip (the writing dialogs say "添加分类", "添加文章分类").
    QString addText = QStringLiteral("选择分类");
    QString addToolTip = QStringLiteral("增加文章分类");
};

// The chosen article categories of a map as a wrapping row of chips, each labelled by the
// category's path and name and with a delete button, followed by the add control (by default "选择分类"),
// which opens the category tree picker. A category already chosen (its uni_key in cate_keys) is
// refused with "当前分类已存在" in the error toast.
class CategoryChips final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CategoryChips)

public:
    explicit CategoryChips(CategoryChipsOptions options = {}, QWidget *parent = nullptr);

    QJsonObject value() const { return m_value; }
    // The owner's update of the map (redraws the chips; runs no on change).
    void setValue(const QJsonObject &value);

    // The chips' labels, in order.
    QStringList labels() const;
    // The add control (object name "addCategoryButton") and the delete button of a chip
    // ("removeCategoryButton"), or none.
    TapArea *addButton() const { return m_add; }
    QWidget *removeButton(int index) const;

    // A chip's label: the entries of the category's path, then its name, joined with " > ".
    static QString chipLabel(const QJsonObject &category);
    // The map with category appended to both lists; none when its uni_key is chosen already.
    static std::optional<QJsonObject> withCategory(const QJsonObject &value, const QJsonObject &category);
    // The map without the category of cate_list's entry at index: the first entry of cate_list
    // equal to it and the first key of cate_keys equal to its uni_key go.
    static QJsonObject withoutCategory(const QJsonObject &value, int index);

private:
    QCoro::Task<> addCategory();
    void removeCategory(int index);
    void redraw();

    QJsonObject m_value;
    std::function<void(const QJsonObject &)> m_onChange;
    FlowLayout *m_flow = nullptr;
    TapArea *m_add = nullptr;
    QList<QWidget *> m_chips;
};
