/*
 * Tests the overlay that covers the main window: what it shows, when it stops input, how it fades
 * and what removes it. Each test builds a ShellFixture of its own, then shows or dismisses content
 * through free functions such as showStatusToast and reads the result back through overlayContent,
 * overlayText and the OverlayLayer found in the window. Input is mostly sent to the native window,
 * so the widget that receives it is decided by the same hit testing and focus rules as real input.
 * Small screens with a press counter are opened through test routes and show whether anything got
 * through.
 */
#include "app_test_support.h"

#include "common/dialogs/alert_dialog.h"
#include "common/dialogs/dialog_mask.h"
#include "common/dialogs/dialog_stack.h"
#include "base/app_globals.h"
#include "common/overlay/overlay_layer.h"
#include "frame/page_frame.h"
#include "frame/side_menu.h"
#include "frame/title_bar.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A screen with one button that counts its presses.
class ButtonScreen final : public QWidget
{
public:
    ButtonScreen()
    {
        setObjectName(QStringLiteral("buttonScreen"));
        auto *layout = new QVBoxLayout(this);
        m_button = new QPushButton(QStringLiteral("提交"), this);
        m_button->setObjectName(QStringLiteral("submitButton"));
        // Outside a QDialog a QPushButton answers Return only when it is a default button, so the
        // Enter rows could not reach the focused button without this.
        m_button->setDefault(true);
        layout->addWidget(m_button, 0, Qt::AlignCenter);
        // Counts clicked, a complete press and release. The blocking test also counts pressed,
        // which comes earlier.
        QObject::connect(m_button, &QPushButton::clicked, this, [this] { ++presses; });
    }
    QPushButton *button() const { return m_button; }
    int presses = 0;

private:
    QPushButton *m_button;
};

// The mouse and the two ToWindow ways depend on what lies under the pointer or holds the focus.
// SpaceToButton depends on neither.
enum class Press { MouseOnButton, SpaceToButton, SpaceToWindow, EnterToWindow };

// Presses the button as a person would: through the window, or (harder to stop) straight at
// the button widget.
void press(MainWindow &window, QPushButton *button, Press how)
{
    switch (how) {
    case Press::MouseOnButton:
        // The click is sent to the native window, so the button's centre has to be translated into
        // window coordinates first.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, button->mapTo(&window, button->rect().center()));
        break;
    case Press::SpaceToButton:
        // Delivered to the widget itself, so covering the button or taking its focus away is not
        // enough to stop this key.
        QTest::keyClick(button, Qt::Key_Space);
        break;
    case Press::SpaceToWindow:
        QTest::keyClick(window.windowHandle(), Qt::Key_Space);
        break;
    case Press::EnterToWindow:
        QTest::keyClick(window.windowHandle(), Qt::Key_Return);
        break;
    }
}

// The same screen inside the page frame: side menu, title strip and the button in its body.
class FramedButtonScreen final : public QWidget
{
public:
    FramedButtonScreen()
    {
        auto *body = new ButtonScreen;
        // Keeps hold of the inner button before its screen is handed to the frame, so that tests
        // can reach it without searching the frame.
        m_button = body->button();
        m_frame = new PageFrame(body, {.title = QStringLiteral("测试")});
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_frame);
        // This screen keeps its own count beside the inner ButtonScreen's, so tests can read
        // presses on the object the route created.
        QObject::connect(m_button, &QPushButton::clicked, this, [this] { ++presses; });
    }
    QPushButton *button() const { return m_button; }
    PageFrame *frame() const { return m_frame; }
    int presses = 0;

private:
    QPushButton *m_button;
    PageFrame *m_frame;
};

// A click where a person would click: through the window, at the centre of widget.
void clickThroughWindow(MainWindow &window, QWidget *widget)
{
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, widget->mapTo(&window, widget->rect().center()));
}

// Searches the window's whole child tree and gives null when there is no such layer. Callers use
// the result unchecked, so call it only once the shell is ready.
OverlayLayer *layer(MainWindow &window)
{
    return window.findChild<OverlayLayer *>();
}

// Taps a fixed point near the window's top left corner. The same tap removes a toast and leaves
// the busy indicator standing.
void tapOverlay(MainWindow &window)
{
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(30, 30));
}

} // namespace

// Test data columns store their values through Qt's meta-type system. The macro has to stand at
// global scope, which is why it follows the closed namespace.
Q_DECLARE_METATYPE(Press)
Q_DECLARE_METATYPE(OverlayContent)

class TestOverlay final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
    // row that one adds, so the two names must change together.
    void blocksInputToScreensAndDialogs_data();
    void blocksInputToScreensAndDialogs();
    void failureToastReplacesBusyAndSurvivesDismiss_data();
    void failureToastReplacesBusyAndSurvivesDismiss();
    void titleStripStaysUsable_data();
    void titleStripStaysUsable();
    void titleStripDimmedWithTheWindow();
    void tapRemovesToastsOnly();
    void successToastGoesAfterItsTime();
    void laterToastOutlivesAnEarlierTimeout();
    void replacementAndDismissTiming();
    void screenshots();
};

void TestOverlay::blocksInputToScreensAndDialogs_data()
{
    QTest::addColumn<bool>("underDialog");
    QTest::addColumn<Press>("how");
    // Two places times four ways of pressing give eight rows, named for example "dialog: space to
    // the window".
    for (const bool underDialog : {false, true}) {
        const char *where = underDialog ? "dialog" : "screen";
        QTest::addRow("%s: mouse", where) << underDialog << Press::MouseOnButton;
        QTest::addRow("%s: space to the button", where) << underDialog << Press::SpaceToButton;
        QTest::addRow("%s: space to the window", where) << underDialog << Press::SpaceToWindow;
        QTest::addRow("%s: enter to the window", where) << underDialog << Press::EnterToWindow;
    }
}

// Runs the same press twice on one control, first under the busy overlay and then after its
// dismissal. The second press proves that the first was stopped by the overlay and not by a wrong
// target or missing focus.
void TestOverlay::blocksInputToScreensAndDialogs()
{
    QFETCH(bool, underDialog);
    QFETCH(Press, how);

    ShellFixture shell;
    QVERIFY(shell.ready());
    RouteRegistry::add({QStringLiteral("/test/button"), RouteArgumentRule::None, {},
                        [](const QJsonObject &) -> QWidget * { return new ButtonScreen; }});
    openRoute(QStringLiteral("/test/button"));
    // The cast holds because the route registered just above creates exactly this type.
    auto *screen = static_cast<ButtonScreen *>(currentScreen());

    QPushButton *target = screen->button();
    int presses = 0;
    // Stays null in the screen rows, and the later checks use that to tell whether a dialog takes
    // part.
    std::shared_ptr<Outcome<QJsonValue>> dialog;
    if (underDialog) {
        auto *scripted = new ScriptedDialog(QJsonValue(QStringLiteral("saved")));
        dialog = start(showDialog(scripted));
        target = scripted->saveButton();
        // Listens to pressed rather than clicked, so even half a click that leaks through the
        // overlay is counted.
        QObject::connect(target, &QPushButton::pressed, scripted, [&presses] { ++presses; });
    } else {
        QObject::connect(target, &QPushButton::pressed, screen, [&presses] { ++presses; });
    }
    target->setFocus();
    // Keys sent to the window go to the focused widget. Without this wait a count of zero could
    // merely mean that the button never had the focus.
    QTRY_VERIFY(target->hasFocus());

    showStatusToast(QStringLiteral("正在保存"));
    QVERIFY(layer(shell.window())->isVisible());
    // The overlay is what lies under the pointer, above the screen and the dialog.
    const QPoint centre = target->mapTo(&shell.window(), target->rect().center());
    QCOMPARE(shell.window().childAt(centre), layer(shell.window()));

    press(shell.window(), target, how);
    QCOMPARE(presses, 0);
    // In the dialog rows this is a separate check: the press must not fall through to the screen
    // behind the dialog either.
    QCOMPARE(screen->presses, 0);
    if (dialog)
        QVERIFY(!dialog->done);

    // Once the busy indicator goes, the same press reaches the control again.
    dismissStatusToast();
    // The two ways that send keys to the window need the focus back on the target first. The mouse
    // and the direct key do not depend on it.
    if (how != Press::MouseOnButton && how != Press::SpaceToButton) {
        QTRY_VERIFY(target->hasFocus());
    }
    press(shell.window(), target, how);
    // The counter was never reset, so exactly 1 means nothing from the blocked press arrived late.
    QTRY_COMPARE(presses, 1);
    if (dialog) {
        QTRY_VERIFY(dialog->done);
        QCOMPARE(dialog->value, QJsonValue(QStringLiteral("saved")));
    }
}

void TestOverlay::failureToastReplacesBusyAndSurvivesDismiss_data()
{
    QTest::addColumn<bool>("error");
    QTest::newRow("error toast") << true;
    QTest::newRow("info toast") << false;
}

// Shows a toast over the busy indicator, tries both dismiss calls on it, then taps. Only the tap
// may end the toast, whichever kind it is.
void TestOverlay::failureToastReplacesBusyAndSurvivesDismiss()
{
    QFETCH(bool, error);

    ShellFixture shell;
    QVERIFY(shell.ready());
    showStatusToast(QStringLiteral("正在删除网站"));
    QCOMPARE(overlayContent(), OverlayContent::Busy);

    if (error)
        showErrorToast(QStringLiteral("删除失败"));
    else
        showInfoToast(QStringLiteral("请选择网站"));
    const OverlayContent kind = error ? OverlayContent::ErrorToast : OverlayContent::InfoToast;
    QCOMPARE(overlayContent(), kind);
    QCOMPARE(overlayText(), error ? QStringLiteral("删除失败") : QStringLiteral("请选择网站"));
    // It came up in the busy indicator's place, without a new entry fade.
    QCOMPARE(layer(shell.window())->fadeLevel(), 1.0);

    // A flow that dismisses after its failure toast does not take the message away.
    dismissStatusToast();
    // Both ways of ending a busy state are tried, as neither may remove a toast.
    hideLoading();
    QCOMPARE(overlayContent(), kind);
    QVERIFY(isOverlayShown());
    QVERIFY(layer(shell.window())->isBlockingInput());

    tapOverlay(shell.window());
    QCOMPARE(overlayContent(), OverlayContent::None);
    QVERIFY(!isOverlayShown());
}

void TestOverlay::titleStripStaysUsable_data()
{
    QTest::addColumn<OverlayContent>("content");
    QTest::addColumn<bool>("withDialog");
    QTest::newRow("busy overlay with an endless status") << OverlayContent::Busy << false;
    QTest::newRow("error toast") << OverlayContent::ErrorToast << false;
    // None as content means that no overlay is shown in this row, so the dialog alone has to
    // shield the screen.
    QTest::newRow("a dialog") << OverlayContent::None << true;
    QTest::newRow("a dialog under the busy overlay") << OverlayContent::Busy << true;
}

// Whatever shows, the title strip's minimise and close take clicks; nothing else beneath does.
void TestOverlay::titleStripStaysUsable()
{
    QFETCH(OverlayContent, content);
    QFETCH(bool, withDialog);

    ShellFixture shell;
    QVERIFY(shell.ready());
    int quits = 0;
    // The handler counts quit requests, so the end of the test can demand exactly one.
    ApplicationExit::setQuitHandler([&quits] { ++quits; });
    RouteRegistry::add({QStringLiteral("/test/framed"), RouteArgumentRule::None, {},
                        [](const QJsonObject &) -> QWidget * { return new FramedButtonScreen; }});
    openRoute(QStringLiteral("/test/framed"));
    auto *screen = static_cast<FramedButtonScreen *>(currentScreen());
    QTRY_VERIFY(screen->frame()->titleBar()->isVisible());
    TitleBar *bar = screen->frame()->titleBar();
    const QList<QToolButton *> rails = screen->frame()->sideMenu()->findChildren<QToolButton *>(QStringLiteral("railDestination"));
    QVERIFY(!rails.isEmpty());
    QToolButton *rail = rails.last();
    QVERIFY(rail);

    std::shared_ptr<Outcome<QJsonValue>> dialogOutcome;
    if (withDialog) {
        // A dialog waiting on its request, as "设置管理员" does.
        auto *alert = new AlertDialog(AlertDialog::Style::Plain, QStringLiteral("设置管理员"), QStringLiteral("请稍候"));
        alert->addButton(QStringLiteral("取消"));
        dialogOutcome = start(showDialog(alert));
        // Waits until the dialog has finished sliding in, so that the clicks below meet a settled
        // window.
        QTRY_VERIFY(!qobject_cast<DialogMask *>(alert->parentWidget())->isSliding());
    }

    // Remembered because a click that reached the side-menu item could show up as a changed index.
    const int menuIndex = globals().menuIndex;
    // Called again before each click, since in the toast row the previous click has removed the
    // toast. For None it does nothing.
    const auto show = [content] {
        if (content == OverlayContent::Busy)
            showStatusToast(QStringLiteral("正在连接服务"));
        else if (content == OverlayContent::ErrorToast)
            showErrorToast(QStringLiteral("启动失败"));
    };
    const bool overlay = content != OverlayContent::None;
    // A click on the screen's button or on a side-menu item does nothing beneath the overlay
    // (on a toast it is the tap that removes the toast).
    for (QWidget *target : {static_cast<QWidget *>(screen->button()), static_cast<QWidget *>(rail)}) {
        show();
        // Compares in both directions: with only a dialog open the overlay must not be blocking,
        // otherwise the row would test the wrong shield.
        QTRY_VERIFY(layer(shell.window())->isBlockingInput() == overlay);
        clickThroughWindow(shell.window(), target);
        // Gives a click that slipped through the chance to take effect before the checks look for
        // it.
        QCoreApplication::processEvents();
        QCOMPARE(screen->presses, 0);
        QCOMPARE(currentScreen(), screen);
        QCOMPARE(currentRouteName(), QStringLiteral("/test/framed"));
        QCOMPARE(globals().menuIndex, menuIndex);
    }

    show();
    QTRY_VERIFY(layer(shell.window())->isBlockingInput() == overlay);
    clickThroughWindow(shell.window(), bar->minimiseButton());
    QTRY_VERIFY(shell.window().isMinimized());
    // The click on minimise must pass through without counting as a tap: the toast is still there,
    // and so is the dialog.
    QCOMPARE(overlayContent(), content);
    QCOMPARE(openDialogCount(), withDialog ? 1 : 0);
    // The window has to be back and ready before the close button can be clicked through it.
    shell.window().showNormal();
    QTRY_VERIFY(!shell.window().isMinimized());
    QVERIFY(shell.ready());

    // Close runs the one exit flow.
    clickThroughWindow(shell.window(), bar->closeButton());
    QTRY_COMPARE(shell.fake().requests(QStringLiteral("api.exit")).size(), 1);
    QTRY_COMPARE(quits, 1);
    QCOMPARE(screen->presses, 0);
}

// While a toast shows, minimise and close are drawn dimmed like maximise beside them, though
// they still take clicks; once it has gone, all three are drawn undimmed again.
void TestOverlay::titleStripDimmedWithTheWindow()
{
    ShellFixture shell;
    QVERIFY(shell.ready());
    RouteRegistry::add({QStringLiteral("/test/framed"), RouteArgumentRule::None, {},
                        [](const QJsonObject &) -> QWidget * { return new FramedButtonScreen; }});
    openRoute(QStringLiteral("/test/framed"));
    auto *screen = static_cast<FramedButtonScreen *>(currentScreen());
    TitleBar *bar = screen->frame()->titleBar();
    QTRY_VERIFY(bar->isVisible());
    // A corner of each button, away from its icon.
    const auto grounds = [&shell, bar] {
        const QImage picture = shell.window().grab().toImage();
        QList<QRgb> out;
        const QList<QWidget *> buttons{bar->minimiseButton(), bar->findChild<QWidget *>(QStringLiteral("maximiseButton")),
                                       bar->closeButton()};
        for (QWidget *button : buttons) {
            // The grabbed picture is in device pixels while mapTo gives logical ones. At a ratio
            // of 2, a corner at (902, 2) is read at (1804, 4).
            const QPoint at = button->mapTo(&shell.window(), QPoint(2, 2)) * picture.devicePixelRatio();
            out.append(picture.pixel(at));
        }
        return out;
    };
    const QList<QRgb> plain = grounds();

    // The long time, 100 seconds, keeps the toast from expiring while the colours are compared.
    showSuccessToast(QStringLiteral("保存成功"), 100000);
    // Colours taken during the fade would lie between plain and dimmed, so the picture waits for
    // the full level.
    QTRY_COMPARE(layer(shell.window())->fadeLevel(), 1.0);
    const QList<QRgb> dimmed = grounds();
    QCOMPARE(dimmed.at(0), dimmed.at(1));
    QCOMPARE(dimmed.at(2), dimmed.at(1));
    QVERIFY(qGray(dimmed.at(0)) < qGray(plain.at(0)));
    QVERIFY(qGray(dimmed.at(2)) < qGray(plain.at(2)));

    tapOverlay(shell.window());
    // Waits for the layer to be hidden, not just emptied, because the comparison after it is exact
    // and a remaining trace of the fade would fail it.
    QTRY_VERIFY(!layer(shell.window())->isVisible());
    QCOMPARE(grounds(), plain);
}

void TestOverlay::tapRemovesToastsOnly()
{
    ShellFixture shell;
    QVERIFY(shell.ready());
    showStatusToast();
    // A status without text is still busy content, so an empty text cannot be used to tell whether
    // the overlay is shown.
    QCOMPARE(overlayText(), QString());
    tapOverlay(shell.window());
    QCOMPARE(overlayContent(), OverlayContent::Busy);

    showSuccessToast(QStringLiteral("保存成功"));
    tapOverlay(shell.window());
    QCOMPARE(overlayContent(), OverlayContent::None);
}

void TestOverlay::successToastGoesAfterItsTime()
{
    ShellFixture shell;
    QVERIFY(shell.ready());
    QElapsedTimer clock;
    clock.start();
    showSuccessToast(QStringLiteral("已成功加入发布任务"));
    QCOMPARE(overlayContent(), OverlayContent::SuccessToast);
    QVERIFY(layer(shell.window())->isBlockingInput());

    // Together with the next check this brackets the default time: the toast must last at least
    // 1900 ms and be gone within about 4000.
    QTRY_COMPARE_WITH_TIMEOUT(overlayContent(), OverlayContent::None, 4000);
    QVERIFY2(clock.elapsed() >= 1900, qPrintable(QString::number(clock.elapsed())));
    // Input is released together with the content, while the layer may stay visible a little
    // longer to fade out.
    QVERIFY(!layer(shell.window())->isBlockingInput());
    QTRY_VERIFY(!layer(shell.window())->isVisible());
}

void TestOverlay::laterToastOutlivesAnEarlierTimeout()
{
    ShellFixture shell;
    QVERIFY(shell.ready());
    // The 200 ms timer of this toast must not take away the error toast that replaces it at once.
    showSuccessToast(QStringLiteral("已保存"), 200);
    showErrorToast(QStringLiteral("发布失败"));

    // Wait well past the success toast's time: nothing is waited for, so a fixed wait it is.
    QTest::qWait(600);
    QCOMPARE(overlayContent(), OverlayContent::ErrorToast);
    QCOMPARE(overlayText(), QStringLiteral("发布失败"));

    // The same holds for a later success toast: it gets its own full time. The second comes
    // 200 ms into the first's 300 and is looked at once the first's time is over, while its own
    // still runs; a machine too slow to look within its time tries again.
    bool looked = false;
    for (int attempt = 0; attempt < 5 && !looked; ++attempt) {
        QElapsedTimer sinceFirst;
        sinceFirst.start();
        showSuccessToast(QStringLiteral("第一次"), 300);
        QTest::qWait(200);
        QElapsedTimer sinceSecond;
        sinceSecond.start();
        showSuccessToast(QStringLiteral("第二次"), 300);
        // Waits until 350 ms after the first toast began. With the second shown at 200 that is 150
        // more: the first's 300 are over and the second is halfway through its own. The lower
        // limit of 0 covers a machine that is already late.
        QTest::qWait(int(std::max<qint64>(0, 350 - sinceFirst.elapsed())));
        // Content and text are read before the clock. If the clock then still shows less than 300,
        // both were surely read within the second toast's time.
        const OverlayContent shown = overlayContent();
        const QString text = overlayText();
        if (sinceSecond.elapsed() < 300) {
            looked = true;
            QCOMPARE(shown, OverlayContent::SuccessToast);
            QCOMPARE(text, QStringLiteral("第二次"));
        }
        // Lets the second toast run out, so a further attempt starts with nothing shown.
        QTRY_COMPARE(overlayContent(), OverlayContent::None);
    }
    QVERIFY2(looked, "never looked at the second toast within its time");
}

void TestOverlay::replacementAndDismissTiming()
{
    ShellFixture shell;
    QVERIFY(shell.ready());
    OverlayLayer *overlay = layer(shell.window());

    showStatusToast(QStringLiteral("第一步"));
    // Checked right after the call, before the event loop has had time to finish the fade.
    QVERIFY(overlay->fadeLevel() < 1.0); // fading in from nothing
    QTRY_COMPARE(overlay->fadeLevel(), 1.0);
    // Replacing content that is already up changes the text at once and keeps the level at 1.0, so
    // the window does not flicker between steps.
    showStatusToast(QStringLiteral("第二步"));
    QCOMPARE(overlayText(), QStringLiteral("第二步"));
    QCOMPARE(overlay->fadeLevel(), 1.0);

    // The overlay counts as gone as soon as the dismiss starts, while it still fades out.
    dismissStatusToast();
    QVERIFY(!isOverlayShown());
    QVERIFY(overlay->isVisible());
    QVERIFY(!overlay->isBlockingInput());
    QTRY_VERIFY(!overlay->isVisible());

    // A dismiss with nothing shown does nothing.
    dismissStatusToast();
    QCOMPARE(overlayContent(), OverlayContent::None);
}

void TestOverlay::screenshots()
{
    ShellFixture shell;
    QVERIFY(shell.ready());
    OverlayLayer *overlay = layer(shell.window());
    showStatusToast(QStringLiteral("正在安装站点"));
    QTRY_COMPARE(overlay->fadeLevel(), 1.0);
    // The box holds the indicator and the whole text.
    QVERIFY(overlay->boxRect().width() >= 45 + 2 * 16);
    saveScreenshot(&shell.window(), QStringLiteral("overlay_busy"));

    // Created without a parent. The overlay becomes its parent when it is passed in, as the check
    // below confirms, so the test never deletes it.
    auto *icon = new QLabel(QStringLiteral("!"));
    icon->setStyleSheet(QStringLiteral("color: white; font-size: 36px;"));
    icon->setAlignment(Qt::AlignCenter);
    showStatusToast(QStringLiteral("启动异常，请联系客服。"), icon);
    QTRY_VERIFY(icon->isVisible());
    QCOMPARE(icon->parentWidget(), overlay);
    saveScreenshot(&shell.window(), QStringLiteral("overlay_custom_indicator"));
    // A QPointer turns null when its object is destroyed. The wait below therefore proves that
    // replacing the content deletes the old indicator and does not just hide it.
    QPointer<QLabel> replacedIcon = icon;
    showErrorToast(QStringLiteral("网络连接失败01:ConnectionRefusedError : web.search"));
    QTRY_VERIFY(replacedIcon.isNull());
    saveScreenshot(&shell.window(), QStringLiteral("overlay_error_toast"));
    showInfoToast(QStringLiteral("请输入账号和密钥"));
    saveScreenshot(&shell.window(), QStringLiteral("overlay_info_toast"));
    showSuccessToast(QStringLiteral("已成功导入所有站点"));
    saveScreenshot(&shell.window(), QStringLiteral("overlay_success_toast"));
}

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included here as well.
QTEST_MAIN(TestOverlay)
#include "tst_overlay.moc"
