#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;
class TextInput;

// What the owner gives a SecretTextBox.
struct SecretTextBoxOptions
{
    QString hint{};
    bool readOnly = false;
    QString initialText{};
    int maxLines = 3;
    std::function<std::optional<QString>(const QString &text)> valueCheck{};
    std::function<void()> onTap{}; // a tap on the field, covered or not
};

// A multi-line secret (a private key): a TextInput whose text is covered while masked, with a
// button that shows or hides it. It starts masked. While covered the field still takes the
// keyboard (a key can be pasted in); an empty field shows its hint.
class SecretTextBox final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SecretTextBox)

public:
    explicit SecretTextBox(SecretTextBoxOptions options = {}, QWidget *parent = nullptr);

    TextInput *input() const { return m_input; }
    QString text() const;
    void setText(const QString &text);

    bool isMasked() const { return m_masked; }
    void setMasked(bool masked);
    // Whether the text is hidden under the cover now (masked and not empty).
    bool isCovered() const;
    QToolButton *revealButton() const { return m_reveal; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateCover();

    SecretTextBoxOptions m_options;
    TextInput *m_input = nullptr;
    QLabel *m_cover = nullptr;
    QToolButton *m_reveal = nullptr;
    bool m_masked = true;
};
