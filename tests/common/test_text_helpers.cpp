// Text and button helpers: cutting and wrapping of texts, icon button sizes, the dialog close
// button and the tappable row.
#include "controls_fixture.h"

#include "common/dialogs/dialog_layer.h"
#include "common/style/tap_area.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"

#include <QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace UiHelpers;

// The helpers return widgets without a parent, so the tests place them in the host window
// themselves, give them a size by hand or through a layout, and then read back geometry, visible
// lines or the number of presses.
class TestTextHelpers final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void textCutAndWrap_data();
    void textCutAndWrap();
    void measuresAgainAfterChange_data();
    void measuresAgainAfterChange();
    void textStaysPlain();
    void smallWrapTextKeepsItsText();
    void tappableText();
    void smallIconButtonSize_data();
    void smallIconButtonSize();
    void closeButtonWithoutAction();
    void closeButtonWithAction();
    void tapRow();
    void gallery();

private:
    // Owns the widgets the tests parent to it, so resetting it in cleanup() deletes them too.
    std::unique_ptr<QWidget> m_host;
};

void TestTextHelpers::init()
{
    m_host = makeHostWindow();
}

void TestTextHelpers::cleanup()
{
    // Open dialogs and the toast go before the host window is destroyed.
    closeAllDialogs();
    tapAwayToast();
    m_host.reset();
    closeHostWindows();
}

// Placed at a given width, each helper shows its lines as the caller asked.
void TestTextHelpers::textCutAndWrap_data()
{
    QTest::addColumn<QString>("helper");
    // -1 means that the argument is left out, so the helper's own default limit is tested; it is
    // not a value any helper is given.
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<int>("expectedLines");
    QTest::addColumn<bool>("elided");

    QTest::newRow("bold default: one line with an ellipsis") << "bold" << -1 << 1 << true;
    QTest::newRow("plain default: wraps over all lines") << "plain" << -1 << 5 << false;
    QTest::newRow("plain with two lines: cut on the second") << "plain" << 2 << 2 << true;
    QTest::newRow("small wrap default: every line") << "small" << -1 << 4 << false;
    QTest::newRow("small wrap with one line") << "small" << 1 << 1 << true;
}

void TestTextHelpers::textCutAndWrap()
{
    QFETCH(QString, helper);
    QFETCH(int, maxLines);
    QFETCH(int, expectedLines);
    QFETCH(bool, elided);

    const QString text =
        QStringLiteral("这是一段很长的说明文字，用来检查换行与省略号的处理是否正确。").repeated(3);
    TextLabel *label = nullptr;
    // The two calls per helper differ in whether a limit is passed at all. For "bold" without a
    // limit the default is one line, while the other two show every line.
    if (helper == u"bold")
        label = maxLines < 0 ? boldText(text) : boldText(text, {}, maxLines);
    else if (helper == u"plain")
        label = maxLines < 0 ? plainText(text) : plainText(text, {}, maxLines);
    else
        label = maxLines < 0 ? smallWrapText(text) : smallWrapText(text, {}, maxLines);
    // The parent is set before anything is measured, because a widget may inherit its font from
    // its parent. setParent() also hides the widget, hence the show() further down.
    label->setParent(m_host.get());
    // A width that holds about a fifth of the text per line at size 14.
    const int width = QFontMetrics(label->font()).horizontalAdvance(text) / (helper == u"small" ? 4 : 5) + 8;
    // For a text 1500 pixels wide, the bold and plain labels get 1500 / 5 + 8 = 308, and the small
    // ones 1500 / 4 + 8 = 383. The 8 spare pixels per line keep the text from spilling onto one
    // line more than expected.
    label->setFixedWidth(width);
    // The height is the one the label asks for at this width, so the number of visible lines
    // follows from the line limit and not from a box chosen by the test.
    label->setFixedHeight(label->heightForWidth(width));
    label->show();

    const QStringList lines = label->visibleLines();
    QCOMPARE(lines.size(), expectedLines);
    QCOMPARE(label->isElided(), elided);
    // A cut text must end in the ellipsis character U+2026; an uncut one must give back the whole
    // text when its lines are joined, with nothing lost at the breaks.
    if (elided)
        QVERIFY(lines.last().endsWith(QChar(0x2026)));
    else
        QCOMPARE(lines.join(QString()), text);
}

// A label keeps its measurements between layouts; each change that moves them is measured anew,
// once the label is shown as well as before.
void TestTextHelpers::measuresAgainAfterChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("shorter text") << "text";
    QTest::newRow("larger font by role") << "role";
    QTest::newRow("line limit lifted") << "maxLines";
    QTest::newRow("narrower") << "width";
}

void TestTextHelpers::measuresAgainAfterChange()
{
    QFETCH(QString, change);
    const QString text = QStringLiteral("站点说明文字，检查换行。").repeated(4);
    auto *label = new TextLabel(text, m_host.get());
    label->setTextRole(QStringLiteral("small"));
    label->setMaxLines(1);
    label->setGeometry(0, 0, 240, 40);
    label->show();
    // These calls make the label measure itself before the change. A measurement wrongly kept
    // afterwards then shows up as a failed comparison.
    const QSize hint = label->sizeHint();
    const int height = label->heightForWidth(240);
    const int lines = label->visibleLines().size();
    // The start state has to be cut, or the later checks that nothing is cut any more would prove
    // nothing.
    QVERIFY(label->isElided());

    if (change == u"text") {
        label->setText(QStringLiteral("站点"));
        QVERIFY(label->sizeHint().width() < hint.width());
        QCOMPARE(label->visibleLines(), QStringList{QStringLiteral("站点")});
        QVERIFY(!label->isElided());
    } else if (change == u"role") {
        // The larger font must reach both measurements: the height at a fixed width and the size
        // hint.
        label->setTextRole(QStringLiteral("section"));
        QVERIFY(label->heightForWidth(240) > height);
        QVERIFY(label->sizeHint().height() > hint.height());
    } else if (change == u"maxLines") {
        // A limit of 0 means no limit, so the one cut line becomes several lines and the text is
        // shown in full.
        label->setMaxLines(0);
        QVERIFY(label->heightForWidth(240) > height);
        QVERIFY(label->visibleLines().size() > lines);
        QVERIFY(!label->isElided());
    } else {
        // The limit is lifted first; with one line allowed, both widths would show one line and
        // the comparison could not tell them apart.
        label->setMaxLines(0);
        const int wide = label->visibleLines().size();
        label->resize(120, 40);
        QVERIFY(label->visibleLines().size() > wide);
        // Two widths are asked for in a row, so a height kept for one width must not be given out
        // for the other.
        QVERIFY(label->heightForWidth(120) > label->heightForWidth(240));
    }
}

// Texts from records are never read as rich text.
void TestTextHelpers::textStaysPlain()
{
    // Holds both a tag and an entity: read as rich text, it would lose the <b> marks and turn
    // &amp; into a single character.
    TextLabel *label = plainText(QStringLiteral("<b>站点</b>&amp;"));
    label->setParent(m_host.get());
    label->resize(400, 40);
    QCOMPARE(label->visibleLines(), QStringList{QStringLiteral("<b>站点</b>&amp;")});
}

// A domain breaks at any point but keeps its characters, so what is read or copied from it
// carries no break marks; an empty text shows nothing.
void TestTextHelpers::smallWrapTextKeepsItsText()
{
    // The text has no spaces, so wrapping at words alone could not fit it into 120 pixels.
    const QString domain = QStringLiteral("www.a-very-long-subdomain-name.example-domain.com/path/to/page");
    TextLabel *label = smallWrapText(domain);
    label->setParent(m_host.get());
    label->setFixedWidth(120);
    label->resize(120, label->heightForWidth(120));
    QCOMPARE(label->text(), domain);
    // U+200B is the zero-width space, an invisible mark that allows a line break. Left in the
    // text, it would travel along when the address is copied.
    QVERIFY(!label->text().contains(QChar(0x200B)));
    const QStringList lines = label->visibleLines();
    // More than two lines prove that the text really was broken; joining them must then give the
    // domain unchanged.
    QVERIFY(lines.size() > 2);
    QCOMPARE(lines.join(QString()), domain);

    TextLabel *empty = smallWrapText(QString());
    empty->setParent(m_host.get());
    QVERIFY(empty->visibleLines().isEmpty());
    // A height of 0 lets an empty text take up no room in a layout.
    QCOMPARE(empty->heightForWidth(200), 0);
}

void TestTextHelpers::tappableText()
{
    int taps = 0;
    TextLabel *label = smallWrapText(QStringLiteral("复制"), [&taps] { ++taps; });
    label->setParent(m_host.get());
    // There is no layout here, so the label is given its preferred size by hand; the click needs a
    // real area to land in.
    label->resize(label->sizeHint());
    label->show();
    // A label with an action has a margin around its text, 5 pixels at the sides and 2 above and
    // below.
    QCOMPARE(label->contentsMargins(), QMargins(5, 2, 5, 2));
    QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
    QCOMPARE(taps, 1);

    TextLabel *still = plainText(QStringLiteral("说明"));
    still->setParent(m_host.get());
    still->resize(still->sizeHint());
    still->show();
    // Without an action, the label does not count as tappable.
    QVERIFY(!still->isTappable());
}

void TestTextHelpers::smallIconButtonSize_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("iconSize");
    QTest::addColumn<int>("across");

    // Without a size the button is one pixel larger than its icon: 16 + 1 = 17. A given size is
    // used as it is, and an icon size of 0 stands for 24, so 24 + 1 = 25.
    QTest::newRow("icon of 16, no size: 17") << 0 << 16 << 17;
    QTest::newRow("size 30") << 30 << 16 << 30;
    QTest::newRow("icon without size: 24 plus 1") << 0 << 0 << 25;
}

void TestTextHelpers::smallIconButtonSize()
{
    QFETCH(int, size);
    QFETCH(int, iconSize);
    QFETCH(int, across);
    int presses = 0;
    QToolButton *button = smallIconButton(
        QIcon(), [&presses] { ++presses; }, QStringLiteral("提示"), size, iconSize);
    button->setParent(m_host.get());
    button->show();
    // Neither a layout nor a resize is involved, so this is the size the helper gives the button,
    // and it is square.
    QCOMPARE(button->size(), QSize(across, across));
    QCOMPARE(button->toolTip(), QStringLiteral("提示"));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(presses, 1);
}

namespace {
// Writes the result before setting done, so a test that has seen done may read the result. Both
// pointers must stay valid until the dialog has finished.
QCoro::Task<> awaitDialog(DialogLayer *dialog, QJsonValue *result, bool *done)
{
    *result = co_await showDialog(dialog);
    *done = true;
}
} // namespace

// Without an action the close button closes the dialog on top, with no result.
void TestTextHelpers::closeButtonWithoutAction()
{
    auto *dialog = new DialogLayer;
    auto *layout = new QVBoxLayout(dialog);
    QToolButton *close = dialogCloseButton();
    layout->addWidget(close);
    // A text to start with, so that the undefined value checked below must have been written by
    // the closing dialog.
    QJsonValue result(QStringLiteral("untouched"));
    bool done = false;
    awaitDialog(dialog, &result, &done);
    // The dialog is on top as soon as awaitDialog returns, because the coroutine runs up to its
    // first suspension within the call.
    QCOMPARE(topDialog(), dialog);
    QCOMPARE(close->size(), QSize(Style::dialogCloseSize, Style::dialogCloseSize));
    QVERIFY(!close->toolTip().isEmpty());

    QTest::mouseClick(close, Qt::LeftButton);
    // The coroutine may resume only when the event loop runs, so done is polled.
    QTRY_VERIFY(done);
    QVERIFY(result.isUndefined());
    QCOMPARE(topDialog(), nullptr);
}

// An action replaces the closing: the button runs it and leaves the dialog open, and the caller
// decides when to finish.
void TestTextHelpers::closeButtonWithAction()
{
    auto *dialog = new DialogLayer;
    auto *layout = new QVBoxLayout(dialog);
    int presses = 0;
    QToolButton *close = dialogCloseButton([&presses] { ++presses; });
    layout->addWidget(close);
    QJsonValue result;
    bool done = false;
    awaitDialog(dialog, &result, &done);
    QTest::mouseClick(close, Qt::LeftButton);
    QCOMPARE(presses, 1);
    QVERIFY(!done);
    QVERIFY(!dialog->isFinished());
    // finish() ends the wait in awaitDialog, and its argument becomes the awaited result.
    dialog->finish(true);
    QTRY_VERIFY(done);
    QCOMPARE(result, QJsonValue(true));
}

// The row runs its action on a click anywhere in it; without a gap the trailing view follows
// the leading one directly, with a gap it starts that much later.
void TestTextHelpers::tapRow()
{
    int taps = 0;
    auto *leading = new QLabel(QStringLiteral("导入"));
    auto *trailing = new QLabel(QStringLiteral("网站"));
    TapArea *row = labelledTapRow(
        leading, [&taps] { ++taps; }, trailing, {}, QStringLiteral("导入网站"));
    row->setParent(m_host.get());
    row->adjustSize();
    row->show();
    QCOMPARE(row->toolTip(), QStringLiteral("导入网站"));
    // QRect::right() is the last pixel inside, so right() + 1 is the first one after the leading
    // view, which is where the trailing view must start.
    QCOMPARE(trailing->geometry().left(), leading->geometry().right() + 1);
    // The click goes to the label inside the row, not to the row itself, so this proves that
    // presses on the children reach the row.
    QTest::mouseClick(trailing, Qt::LeftButton);
    QCOMPARE(taps, 1);

    auto *left = new QLabel(QStringLiteral("A"));
    auto *right = new QLabel(QStringLiteral("B"));
    TapArea *spaced = labelledTapRow(left, {}, right, QMargins(4, 2, 4, 2), {}, 12);
    spaced->setParent(m_host.get());
    spaced->adjustSize();
    spaced->show();
    // With a leading view 10 pixels wide starting at 4, right() is 13 and the trailing view starts
    // at 13 + 1 + 12 = 26.
    QCOMPARE(right->geometry().left(), left->geometry().right() + 1 + 12);
    // The left margin of 4 moves the leading view in from the row's edge.
    QCOMPARE(left->geometry().left(), 4);
}

// Lays the helpers out together as a page would, saves a picture, and then checks by geometry what
// someone looking at the picture would check by eye.
void TestTextHelpers::gallery()
{
    auto *page = new QWidget(m_host.get());
    page->setObjectName(QStringLiteral("gallery"));
    page->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(page);
    column->addWidget(sectionTitle(QStringLiteral("文本与按钮")));
    TextLabel *bold =
        boldText(QStringLiteral("加粗文字：一行放不下的标题会在行尾显示省略号，这里故意写得很长很长很长很长"));
    column->addWidget(bold);
    TextLabel *plain = plainText(QStringLiteral(
        "普通文字默认会换行显示所有内容。普通文字默认会换行显示所有内容。普通文字默认会换行显示所有内容。"));
    column->addWidget(plain);
    TextLabel *url =
        smallWrapText(QStringLiteral("https://www.a-very-long-subdomain-name.example-domain.com/path/to/the/page.html"));
    column->addWidget(url);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(paddedTextButton(QStringLiteral("文字按钮"), [] {}));
    buttons->addWidget(smallIconButton(QIcon(QStringLiteral(":/common/icons/folder.svg")), {}, {}, 0, 16));
    buttons->addWidget(dialogCloseButton([] {}));
    buttons->addWidget(labelledTapRow(
        new QLabel(QStringLiteral("导入")), [] {}, new QLabel(QStringLiteral("网站")), {}, {}, 6));
    buttons->addStretch();
    column->addLayout(buttons);
    // The stretch takes the spare height, so the texts and buttons are not spread over the page.
    column->addStretch();
    // The fixed width makes the long title too wide for one line and forces the plain text and the
    // address to wrap.
    page->setFixedWidth(420);
    page->resize(420, 300);
    page->show();
    // Waits until the window is on screen, so the layout has placed the widgets before the picture
    // is taken and their geometry is read.
    QVERIFY(QTest::qWaitForWindowExposed(page->window()));
    saveScreenshot(page, QStringLiteral("text_helpers"));

    // What the picture shows: every text inside the page, the lines of each within its width.
    const auto linesFit = [](TextLabel *label) {
        const QFontMetrics metrics(label->font());
        // contentsRect() leaves out the margins, so a line must fit the space the text really has.
        const int width = label->contentsRect().width();
        const QStringList lines = label->visibleLines();
        // all_of is true for an empty list, so a label that shows no lines has to be ruled out
        // separately.
        return !lines.isEmpty() && std::all_of(lines.cbegin(), lines.cend(), [&](const QString &line) {
            return metrics.horizontalAdvance(line) <= width;
        });
    };
    for (TextLabel *label : {bold, plain, url}) {
        QVERIFY2(page->rect().contains(label->geometry()), qPrintable(label->text()));
        QVERIFY2(linesFit(label), qPrintable(label->visibleLines().join(u'|')));
    }
    // The bold title stays on one line, cut with an ellipsis.
    QVERIFY(bold->isElided());
    QCOMPARE(bold->visibleLines().size(), 1);
    QVERIFY(bold->visibleLines().first().endsWith(QChar(0x2026)));
    // Without its last character, the ellipsis, the visible line must be the beginning of the full
    // text.
    QVERIFY(bold->text().startsWith(bold->visibleLines().first().chopped(1)));
    // The plain text and the address wrap and show everything.
    QVERIFY(!plain->isElided());
    QVERIFY(plain->visibleLines().size() > 1);
    // Spaces are taken out on both sides, so that one dropped at a line break does not count as
    // lost text.
    QCOMPARE(plain->visibleLines().join(QString()).remove(u' '), plain->text().remove(u' '));
    QVERIFY(!url->isElided());
    QVERIFY(url->visibleLines().size() > 1);
    QCOMPARE(url->visibleLines().join(QString()), url->text());
    // The texts stand one below the other, the button row below them.
    QVERIFY(bold->geometry().bottom() < plain->geometry().top());
    QVERIFY(plain->geometry().bottom() < url->geometry().top());
    for (QWidget *button : page->findChildren<TapArea *>()) {
        QVERIFY(button->isVisible());
        // A button's own position is relative to its parent, so it is mapped to the page before it
        // is compared with the address label and the page's edges.
        const QRect inPage(button->mapTo(page, QPoint(0, 0)), button->size());
        QVERIFY(inPage.top() > url->geometry().bottom());
        QVERIFY(page->rect().contains(inPage));
    }
}

QTEST_MAIN(TestTextHelpers)
#include "test_text_helpers.moc"
