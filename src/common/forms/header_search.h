#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QPushButton;
class QToolButton;
class TextInput;

// What a screen gives its header search.
struct HeaderSearchOptions
{
    QString hint{};
    int width = 270; // 0: as wide as its place
    // The text after each edit; typing searches nothing by itself.
    std::function<void(const QString &text)> onChange{};
    // Run by the magnifier button.
    std::function<void()> onSearch{};
};

// The search field of a screen's header: a one-line field (object name "searchInput") with the
// magnifier button ("searchButton") inside its right end.
class HeaderSearch final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HeaderSearch)

public:
    explicit HeaderSearch(HeaderSearchOptions options, QWidget *parent = nullptr);

    TextInput *input() const { return m_input; }
    QToolButton *button() const { return m_button; }
    QString text() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeButton();

    TextInput *m_input = nullptr;
    QToolButton *m_button = nullptr;
};

// The header's add button: the white "add" icon before the text, its tooltip, a pointing hand.
QPushButton *headerAddButton(const QString &text, const QString &tooltip, const QString &objectName);
// A space in a screen's header that leaves width between the widgets on either side of it,
// the header row's spacing included (so at least twice Style::headerSpacing).
QWidget *headerGap(int width);
