// Modal loads of the about and font-download windows: disabled windows and their restored states,
// nested loops, activation, failed loads, and what the two secondary windows hold and hand over.

#include "test_support.h"

#include "app/addresses.h"
#include "ids.h"
#include "platform/runtime.h"
#include "platform/units.h"
#include "runtime/core/runtime.h"
#include "runtime/drawing/captions.h"
#include "runtime/seams.h"
#include "runtime/system/encoding.h"
#include "runtime/templates/unit_schema.h"
#include "runtime/windows/form_window.h"
#include "runtime/windows/modal.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>

Q_DECLARE_METATYPE(UnitRef)

namespace {

using rt::Runtime;
using testing::click;
using testing::windowOf;

// The property number of a caption unit's caption, which Label and TransLabel number alike.
int captionOf(UnitRef unit)
{
    const rt::SettingEntry* caption = rt::findSetting(testing::unitOf(unit).tmpl().kind, "caption");
    return caption ? caption->number : -1;
}

QString nameOf(WindowId id)
{
    switch (id) {
    case ids::MainWindow:
        return QStringLiteral("MainWindow");
    case ids::AboutWindow:
        return QStringLiteral("AboutWindow");
    case ids::FontWindow:
        return QStringLiteral("FontWindow");
    }
    return QString::number(id, 16);
}

// The buttons that open a secondary window, with the window each opens.
struct Opener {
    UnitRef button;
    WindowId opens;
};
const Opener kOpeners[] = {
    { ids::main::按钮5, ids::AboutWindow },
    { ids::main::按钮3, ids::FontWindow },
    { ids::about::按钮3, ids::FontWindow },
};
enum OpenerIndex { AboutFromMain, FontFromMain, FontFromAbout };

/// The windows of the program as the runtime holds them: loaded ones and enabled ones in
/// window-table order, and the windows whose nested loops run, outermost first.
QString snapshot()
{
    Runtime& runtime = Runtime::instance();
    QStringList loaded, enabled, loops;
    for (rt::LoadedWindow* w : runtime.loadedWindows()) {
        loaded << nameOf(w->tmpl->id);
        if (w->window && w->window->isEnabled())
            enabled << nameOf(w->tmpl->id);
    }
    for (QEventLoop* loop : runtime.loops()) {
        QString owner = QStringLiteral("?");
        for (rt::LoadedWindow* w : runtime.loadedWindows())
            if (w->modalLoop == loop)
                owner = nameOf(w->tmpl->id);
        loops << owner;
    }
    return QStringLiteral("loaded: %1; enabled: %2; loops: %3")
        .arg(loaded.join(u','), enabled.join(u','), loops.isEmpty() ? QStringLiteral("none") : loops.join(u','));
}

// The four states in which the program's windows can be.
const std::map<QString, QString> kStates {
    { "main only", "loaded: MainWindow; enabled: MainWindow; loops: none" },
    { "about open", "loaded: MainWindow,AboutWindow; enabled: AboutWindow; loops: AboutWindow" },
    { "font from main", "loaded: MainWindow,FontWindow; enabled: FontWindow; loops: FontWindow" },
    { "font from about",
        "loaded: MainWindow,AboutWindow,FontWindow; enabled: FontWindow; loops: AboutWindow,FontWindow" },
};

/// Runs steps from zero-delay timers, each once the given window is the innermost modal one
/// (0: no modal load runs), so that a step can act inside a nested loop and close its window, as
/// Qt's own dialog tests do. A failed check or a hung loop ends every nested loop through a quit
/// request instead of blocking the test.
class Script {
public:
    Script& then(WindowId innermost, std::function<void()> action)
    {
        m_steps.push_back({ innermost, std::move(action) });
        return *this;
    }

    /// Runs the steps; false when they did not all run.
    bool run(int timeoutMs = 30000)
    {
        QTimer::singleShot(0, &m_loop, [this] { step(0); });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [this] { abort(); });
        watchdog.start(timeoutMs);
        if (!m_done)
            m_loop.exec();
        return m_done && !m_aborted;
    }

private:
    struct Step {
        WindowId innermost;
        std::function<void()> action;
    };

    void step(std::size_t i)
    {
        if (m_aborted)
            return;
        if (QTest::currentTestFailed()) {
            abort();
            return;
        }
        if (i == m_steps.size()) {
            m_done = true;
            m_loop.exit();
            return;
        }
        if (!ready(m_steps[i].innermost)) {
            QTimer::singleShot(0, &m_loop, [this, i] { step(i); });
            return;
        }
        // The next step is armed first: this one may open a window and block in its loop.
        QTimer::singleShot(0, &m_loop, [this, i] { step(i + 1); });
        m_busy.push_back(Runtime::instance().loops().size());
        m_steps[i].action();
        m_busy.pop_back();
    }

    // A step runs once its window's loop is the innermost one running, and only while every
    // earlier step has returned or waits in a deeper loop.
    bool ready(WindowId innermost) const
    {
        Runtime& runtime = Runtime::instance();
        const auto& loops = runtime.loops();
        if (!m_busy.empty() && loops.size() <= m_busy.back())
            return false;
        if (runtime.innermostModal() != innermost)
            return false;
        if (innermost == 0)
            return loops.empty();
        rt::LoadedWindow* w = runtime.findLoaded(innermost);
        return w && !loops.empty() && w->modalLoop == loops.back();
    }

    void abort()
    {
        m_aborted = true;
        Runtime::instance().postQuitRequest();
        m_loop.exit();
    }

    std::vector<Step> m_steps;
    std::vector<std::size_t> m_busy;
    // Also the context of the step timers: a step still pending when the script ends (after an
    // abort) dies with it instead of running on a destroyed script in the next test.
    QEventLoop m_loop;
    bool m_done = false;
    bool m_aborted = false;
};

/// Arms the script to click the openers in turn, each once the window that the one before opened is
/// the innermost modal one; the windows they open, in that order.
QList<WindowId> openInTurn(Script& script, const QList<int>& openers)
{
    QList<WindowId> opened;
    for (int i : openers) {
        script.then(opened.isEmpty() ? 0 : opened.back(), [i] { click(kOpeners[i].button); });
        opened << kOpeners[i].opens;
    }
    return opened;
}

QPoint centredOnScreen(QSize outer)
{
    const QSize screen = QGuiApplication::primaryScreen()->size();
    return QPoint((screen.width() - outer.width()) / 2, (screen.height() - outer.height()) / 2);
}

bool hasFocusIn(UnitRef unit)
{
    QWidget* focus = windowOf(unit.window) ? windowOf(unit.window)->focusWidget() : nullptr;
    QWidget* widget = testing::widgetOf(unit);
    return focus && (focus == widget || widget->isAncestorOf(focus));
}

void pressEscape(WindowId window)
{
    // Esc goes to the unit that has the focus: the browser box's page when the about window has
    // just opened, 按钮3 once it opened the font window, 按钮1 in the font window.
    // The key reaches the active window. Which window becomes active after another has closed is
    // the window system's choice, and the offscreen one chooses none: the user activates it.
    if (QApplication::activeWindow() != windowOf(window))
        windowOf(window)->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), windowOf(window));
    QWidget* focus = windowOf(window)->focusWidget();
    QVERIFY(focus);
    QTest::keyClick(focus, Qt::Key_Escape);
}

/// The disabled-window list of a loaded window, as "MainWindow enabled, AboutWindow disabled".
QString disabledListOf(WindowId id)
{
    QStringList out;
    if (rt::LoadedWindow* w = Runtime::instance().findLoaded(id))
        for (const auto& [window, enabled] : w->disabledWindows)
            out << nameOf(window) + (enabled ? QStringLiteral(" enabled") : QStringLiteral(" disabled"));
    return out.join(QStringLiteral(", "));
}

/// Counts the activations that reach a window.
class ActivationCounter : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate)
            ++count;
        return false;
    }
};

} // namespace

class tst_Modal : public testing::ProgramTest {
    Q_OBJECT
public:
    tst_Modal()
        : ProgramTest(testing::Start::MainWindow)
    {
    }

private slots:
    void states_data()
    {
        QTest::addColumn<QList<int>>("openers");
        QTest::addColumn<QStringList>("states");
        QTest::addColumn<bool>("escape");
        for (bool escape : { false, true }) {
            const char* how = escape ? "Esc" : "close button";
            QTest::addRow("about open, %s", how)
                << QList<int> { AboutFromMain } << QStringList { "about open" } << escape;
            QTest::addRow("font from main, %s", how)
                << QList<int> { FontFromMain } << QStringList { "font from main" } << escape;
            QTest::addRow("font from about, %s", how) << QList<int> { AboutFromMain, FontFromAbout }
                                                      << QStringList { "about open", "font from about" } << escape;
        }
    }
    void states()
    {
        QFETCH(QList<int>, openers);
        QFETCH(QStringList, states);
        QFETCH(bool, escape);
        auto expectState = [](const QString& name) {
            QCOMPARE(snapshot(), kStates.at(name));
            // A button of a disabled window takes no click, so no window is loaded twice.
            for (const Opener& o : kOpeners)
                if (windowOf(o.button.window) && !windowOf(o.button.window)->isEnabled())
                    click(o.button);
            QCOMPARE(snapshot(), kStates.at(name));
        };
        auto close = [escape](WindowId id) {
            if (escape)
                pressEscape(id);
            else
                windowOf(id)->close();
        };

        Script script;
        QList<WindowId> opened;
        for (int i = 0; i < openers.size(); ++i) {
            const Opener opener = kOpeners[openers[i]];
            script.then(opened.isEmpty() ? 0 : opened.back(), [=] {
                if (i > 0)
                    expectState(states[i - 1]);
                click(opener.button);
            });
            opened << opener.opens;
        }
        for (int i = int(opened.size()) - 1; i >= 0; --i)
            script.then(opened[i], [=] {
                expectState(states[i]);
                close(opened[i]);
            });
        script.then(0, [&] { expectState("main only"); });
        QVERIFY(script.run());
    }

    void twoLevelRecordsAndRestores()
    {
        Script script;
        script.then(0, [] { click(kOpeners[AboutFromMain].button); })
            .then(ids::AboutWindow,
                [] {
                    QCOMPARE(disabledListOf(ids::AboutWindow), QStringLiteral("MainWindow enabled"));
                    click(kOpeners[FontFromAbout].button);
                })
            .then(ids::FontWindow,
                [] {
                    QCOMPARE(
                        disabledListOf(ids::FontWindow), QStringLiteral("MainWindow disabled, AboutWindow enabled"));
                    QCOMPARE(disabledListOf(ids::AboutWindow), QStringLiteral("MainWindow enabled"));
                    QVERIFY(Runtime::instance().findLoaded(ids::FontWindow)->modal);
                    QPointer<rt::FormWindow> font = windowOf(ids::FontWindow);
                    font->close();
                    // The states are back before the window is destroyed.
                    QVERIFY(font);
                    QVERIFY(windowOf(ids::AboutWindow)->isEnabled());
                    QVERIFY(!windowOf(ids::MainWindow)->isEnabled());
                    QVERIFY(disabledListOf(ids::FontWindow).isEmpty());
                    QVERIFY(!Runtime::instance().findLoaded(ids::FontWindow)->modal);
                })
            .then(ids::AboutWindow,
                [] {
                    QVERIFY(!Runtime::instance().findLoaded(ids::FontWindow));
                    QVERIFY(windowOf(ids::AboutWindow)->isEnabled());
                    QVERIFY(!windowOf(ids::MainWindow)->isEnabled());
                    QCOMPARE(disabledListOf(ids::AboutWindow), QStringLiteral("MainWindow enabled"));
                    windowOf(ids::AboutWindow)->close();
                })
            .then(0, [] {
                QVERIFY(windowOf(ids::MainWindow)->isEnabled());
                QCOMPARE(snapshot(), kStates.at("main only"));
            });
        QVERIFY(script.run());
    }

    void everyOpeningIsBuiltAfresh_data()
    {
        QTest::addColumn<int>("opener");
        QTest::addColumn<QSize>("outer");
        QTest::addColumn<UnitRef>("firstTabStop");
        QTest::addColumn<UnitRef>("otherTabStop");
        QTest::newRow("about") << int(AboutFromMain) << QSize(460, 407) << ids::about::超文本浏览框1
                               << ids::about::按钮3;
        QTest::newRow("font") << int(FontFromMain) << QSize(407, 274) << ids::font::按钮1 << ids::font::按钮3;
    }
    void everyOpeningIsBuiltAfresh()
    {
        QFETCH(int, opener);
        QFETCH(QSize, outer);
        QFETCH(UnitRef, firstTabStop);
        QFETCH(UnitRef, otherTabStop);
        const Opener o = kOpeners[opener];
        QPointer<rt::FormWindow> first;
        auto checkFresh = [=] {
            QCOMPARE(windowOf(o.opens)->frameGeometry().topLeft(), centredOnScreen(outer));
            QTRY_VERIFY(hasFocusIn(firstTabStop));
        };
        Script script;
        script.then(0, [=] { click(o.button); })
            .then(o.opens,
                [&] {
                    checkFresh();
                    first = windowOf(o.opens);
                    first->QWidget::move(10, 20);
                    testing::widgetOf(otherTabStop)->setFocus();
                    first->close();
                })
            .then(0, [=] { click(o.button); })
            .then(o.opens,
                [&] {
                    QVERIFY(!first);
                    checkFresh();
                    windowOf(o.opens)->close();
                })
            .then(0, [] {});
        QVERIFY(script.run());
    }

    void failedLoadLeavesEverythingAsItWas()
    {
        rt::seams::failBrowserControl = true;
        bool returned = false;
        Script failing;
        failing.then(0, [&] {
            click(kOpeners[AboutFromMain].button);
            returned = true;
        });
        QVERIFY(failing.run());
        QVERIFY(returned);
        QCOMPARE(snapshot(), kStates.at("main only"));
        QCOMPARE(Runtime::instance().innermostModal(), WindowId(0));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<rt::FormWindow*>(w))
                QCOMPARE(form->ref().window, ids::MainWindow);

        rt::seams::failBrowserControl = false;
        Script later;
        later.then(0, [] { click(kOpeners[AboutFromMain].button); })
            .then(ids::AboutWindow,
                [] {
                    QCOMPARE(snapshot(), kStates.at("about open"));
                    windowOf(ids::AboutWindow)->close();
                })
            .then(0, [] { QCOMPARE(snapshot(), kStates.at("main only")); });
        QVERIFY(later.run());
    }

    void failedLoadStillLetsTheProgramEnd()
    {
        rt::seams::failBrowserControl = true;
        QTimer::singleShot(0, [] {
            click(kOpeners[AboutFromMain].button);
            windowOf(ids::MainWindow)->close();
        });
        QTimer watchdog;
        QObject::connect(&watchdog, &QTimer::timeout, [] { Runtime::instance().postQuitRequest(); });
        watchdog.start(30000);
        RunMessageLoop();
        QVERIFY(watchdog.isActive());
        QVERIFY(Runtime::instance().loadedWindows().empty());
    }

    void downloadButtons_data()
    {
        QTest::addColumn<UnitRef>("button");
        QTest::addColumn<QByteArray>("address");
        QTest::newRow("按钮1, left") << ids::font::按钮1 << QByteArray::fromStdString(PrimaryDiskAddress);
        QTest::newRow("按钮2, middle") << ids::font::按钮2 << QByteArray::fromStdString(BackupSiteAddress);
        QTest::newRow("按钮3, right") << ids::font::按钮3 << QByteArray::fromStdString(BackupDiskAddress);
    }
    void downloadButtons()
    {
        QFETCH(UnitRef, button);
        QFETCH(QByteArray, address);
        // A complete web address in printable ASCII, without a query, handed over unchanged.
        const QUrl url(QString::fromLatin1(address), QUrl::StrictMode);
        QVERIFY(url.isValid() && !url.scheme().isEmpty() && !url.host().isEmpty() && !url.path().isEmpty());
        QVERIFY(!url.hasQuery());
        for (char c : address)
            QVERIFY(c > 0x20 && c < 0x7f);

        QList<QByteArray> handed;
        rt::seams::urlOpener = [&](const QUrl& u) {
            handed << u.toEncoded();
            return false; // The outcome is not looked at.
        };
        Script script;
        script.then(0, [] { click(kOpeners[FontFromMain].button); })
            .then(ids::FontWindow,
                [&] {
                    click(button);
                    click(button);
                    QCOMPARE(handed, (QList<QByteArray> { address, address }));
                    QCOMPARE(snapshot(), kStates.at("font from main"));
                    QVERIFY(windowOf(ids::FontWindow)->isVisible());
                    windowOf(ids::FontWindow)->close();
                })
            .then(0, [] {});
        QVERIFY(script.run());
    }

    void captionByteCounts_data()
    {
        QTest::addColumn<UnitRef>("unit");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("bytes");
        QTest::newRow("about 透明标签2") << ids::about::透明标签2 << 0 << 50;
        QTest::newRow("about 透明标签1") << ids::about::透明标签1 << 0 << 59;
        QTest::newRow("font 透明标签1") << ids::font::透明标签1 << 0 << 111;
        QTest::newRow("about 标签1, four lines") << ids::about::标签1 << 4 << 144;
    }
    void captionByteCounts()
    {
        QFETCH(UnitRef, unit);
        QFETCH(int, lines);
        QFETCH(int, bytes);
        QVERIFY(rt::loadWindow(unit.window, false, false));
        const int Caption = captionOf(unit);
        QString caption = rt::toQt(ReadUnitProperty(unit, Caption).text().value_or(Text()));
        if (lines > 0) {
            // The lines as stored, each with the break that follows it.
            const QStringList parts = caption.split(QStringLiteral("\r\n"));
            QVERIFY(parts.size() > lines);
            caption = parts.mid(0, lines).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
        }
        QCOMPARE(rt::cp936ByteCount(caption), bytes);
    }

    void paragraphBreaksShowAsOneEmptyLine()
    {
        QVERIFY(rt::loadWindow(ids::FontWindow, false, false));
        const UnitRef unit = ids::font::透明标签1;
        const int Caption = captionOf(unit);
        const QString stored = rt::toQt(ReadUnitProperty(unit, Caption).text().value_or(Text()));
        QVERIFY(stored.contains(QStringLiteral("\r\n\r\n")) && stored.contains(QStringLiteral("\r\n\n")));
        const QStringList lines = rt::normaliseLineBreaks(stored).split(u'\n');
        QCOMPARE(lines.size(), 6);
        QVERIFY(lines[1].isEmpty() && lines[3].isEmpty());

        // The label looks the same with both breaks written as "\r\n\r\n", and differs with
        // a second empty line.
        QWidget* label = testing::widgetOf(unit);
        const QImage asStored = label->grab().toImage();
        QString other = stored;
        WriteUnitProperty(
            unit, Caption, rt::fromQt(other.replace(QStringLiteral("\r\n\n"), QStringLiteral("\r\n\r\n"))));
        QCOMPARE(label->grab().toImage(), asStored);
        other = stored;
        WriteUnitProperty(
            unit, Caption, rt::fromQt(other.replace(QStringLiteral("\r\n\n"), QStringLiteral("\r\n\n\n"))));
        QVERIFY(label->grab().toImage() != asStored);
    }

    void activationPassesToTheModalWindow_data()
    {
        QTest::addColumn<QList<int>>("openers");
        QTest::addColumn<WindowId>("activated");
        QTest::addColumn<WindowId>("active");
        QTest::newRow("about open, MainWindow") << QList<int> { AboutFromMain } << ids::MainWindow << ids::AboutWindow;
        QTest::newRow("font from about, MainWindow")
            << QList<int> { AboutFromMain, FontFromAbout } << ids::MainWindow << ids::FontWindow;
        QTest::newRow("font from about, AboutWindow")
            << QList<int> { AboutFromMain, FontFromAbout } << ids::AboutWindow << ids::FontWindow;
    }
    void activationPassesToTheModalWindow()
    {
        QFETCH(QList<int>, openers);
        QFETCH(WindowId, activated);
        QFETCH(WindowId, active);
        QTRY_COMPARE(QApplication::activeWindow(), windowOf(ids::MainWindow));
        Script script;
        const QList<WindowId> opened = openInTurn(script, openers);
        script.then(opened.back(), [=] {
            QTRY_COMPARE(QApplication::activeWindow(), windowOf(active));
            ActivationCounter counter;
            windowOf(activated)->installEventFilter(&counter);
            windowOf(activated)->activateWindow();
            // The disabled window is activated and at once passes the activation on.
            QTRY_VERIFY(counter.count > 0);
            QTRY_COMPARE(QApplication::activeWindow(), windowOf(active));
            windowOf(activated)->removeEventFilter(&counter);
        });
        for (int i = int(opened.size()) - 1; i >= 0; --i)
            script.then(opened[i], [=] { windowOf(opened[i])->close(); });
        script.then(0, [] {});
        QVERIFY(script.run());
    }

    void focusReturnsToTheOpener()
    {
        Script script;
        script.then(0, [] { click(kOpeners[AboutFromMain].button); })
            .then(ids::AboutWindow, [] { windowOf(ids::AboutWindow)->close(); })
            .then(0, [] {
                windowOf(ids::MainWindow)->activateWindow();
                QTRY_COMPARE(QApplication::activeWindow(), windowOf(ids::MainWindow));
                QTRY_VERIFY(hasFocusIn(ids::main::按钮5));
            });
        QVERIFY(script.run());
    }

    void loadedWindowIsRaisedNotLoadedTwice_data()
    {
        QTest::addColumn<bool>("minimised");
        QTest::newRow("shown") << false;
        QTest::newRow("minimised") << true;
    }
    void loadedWindowIsRaisedNotLoadedTwice()
    {
        QFETCH(bool, minimised);
        Script script;
        script.then(0, [] { click(kOpeners[AboutFromMain].button); })
            .then(ids::AboutWindow,
                [=] {
                    QPointer<rt::FormWindow> about = windowOf(ids::AboutWindow);
                    if (minimised) {
                        about->showMinimized();
                        QTRY_VERIFY(about->isMinimized());
                    } else {
                        windowOf(ids::MainWindow)->activateWindow();
                    }
                    const QString before = snapshot();
                    QVERIFY(rt::loadWindow(ids::AboutWindow, false, true));
                    QCOMPARE(windowOf(ids::AboutWindow), about.data());
                    QCOMPARE(snapshot(), before);
                    QCOMPARE(disabledListOf(ids::AboutWindow), QStringLiteral("MainWindow enabled"));
                    QTRY_VERIFY(!about->isMinimized());
                    QTRY_COMPARE(QApplication::activeWindow(), about.data());
                    about->close();
                })
            .then(0, [] { QCOMPARE(snapshot(), kStates.at("main only")); });
        QVERIFY(script.run());
    }

    void minimiseUndoneWithoutMinBox_data()
    {
        QTest::addColumn<WindowId>("window");
        QTest::addColumn<bool>("staysMinimised");
        QTest::newRow("MainWindow, min box on") << ids::MainWindow << true;
        QTest::newRow("AboutWindow, min box off") << ids::AboutWindow << false;
        QTest::newRow("FontWindow, min box off") << ids::FontWindow << false;
    }
    void minimiseUndoneWithoutMinBox()
    {
        QFETCH(WindowId, window);
        QFETCH(bool, staysMinimised);
        QVERIFY(rt::loadWindow(window, false, false));
        QPointer<rt::FormWindow> w = windowOf(window);
        QTRY_VERIFY(w->isVisible());
        w->showMinimized();
        if (staysMinimised) {
            QTest::qWait(200);
            QVERIFY(w->isMinimized());
            w->showNormal();
        }
        QTRY_VERIFY(!w->isMinimized());
        QVERIFY(w->isVisible());
    }

    void quitRequestEndsTheNestedLoop()
    {
        bool result = false;
        bool returned = false;
        Script script;
        script
            .then(0,
                [&] {
                    result = LoadWindow(ids::about::window, Omitted, true);
                    returned = true;
                })
            .then(ids::AboutWindow, [] { Runtime::instance().postQuitRequest(); })
            .then(0, [] {});
        QVERIFY(script.run());
        QVERIFY(returned);
        QVERIFY(result);
        // The window stays open and the windows that its load disabled stay disabled.
        QVERIFY(windowOf(ids::AboutWindow) && windowOf(ids::AboutWindow)->isVisible());
        QVERIFY(!windowOf(ids::MainWindow)->isEnabled());
    }

    void windowDestroyedOutsideCountsAsClosed_data()
    {
        QTest::addColumn<QList<int>>("openers");
        QTest::addColumn<WindowId>("destroyed");
        QTest::addColumn<QString>("state");
        QTest::newRow("about open, AboutWindow") << QList<int> { AboutFromMain } << ids::AboutWindow << "main only";
        QTest::newRow("font from about, FontWindow")
            << QList<int> { AboutFromMain, FontFromAbout } << ids::FontWindow << "about open";
    }
    void windowDestroyedOutsideCountsAsClosed()
    {
        // Another client of the window system destroyed the window: the enabled states come back
        // and the nested loop of its load ends, as at a close.
        QFETCH(QList<int>, openers);
        QFETCH(WindowId, destroyed);
        QFETCH(QString, state);
        Script script;
        const QList<WindowId> opened = openInTurn(script, openers);
        script.then(destroyed, [=] { rt::windowDestroyedOutside(destroyed); });
        const WindowId below = opened.size() > 1 ? opened[opened.size() - 2] : 0;
        script.then(below, [=] {
            QVERIFY(!windowOf(destroyed));
            QCOMPARE(snapshot(), kStates.at(state));
            if (below)
                windowOf(below)->close();
        });
        if (below)
            script.then(0, [] { QCOMPARE(snapshot(), kStates.at("main only")); });
        QVERIFY(script.run());
    }

    void windowGoneUnderAnInnerLoad()
    {
        // AboutWindow is destroyed without being closed while FontWindow is open above it:
        // restoring FontWindow's list skips it, and its own loop ends once the inner one has
        // returned. The loads are called directly, so that no unit of AboutWindow is on the stack.
        Script script;
        script.then(0, [] { LoadWindow(ids::about::window, Omitted, true); })
            .then(ids::AboutWindow, [] { LoadWindow(ids::font::window, Omitted, true); })
            .then(ids::FontWindow,
                [] {
                    delete windowOf(ids::AboutWindow);
                    windowOf(ids::FontWindow)->close();
                })
            .then(0, [] { QCOMPARE(snapshot(), QStringLiteral("loaded: MainWindow; enabled: ; loops: none")); });
        QVERIFY(script.run(20000));
    }
};

MOJI_TEST_MAIN(tst_Modal)
#include "tst_modal.moc"
