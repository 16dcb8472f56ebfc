// Start-up, the message loop, exit processing and the fatal error report.

#include "test_support.h"

#include "app/globals.h"
#include "app/handlers.h"
#include "app/program.h"
#include "ids.h"
#include "platform/program.h"
#include "platform/runtime.h"
#include "platform/units.h"
#include "runtime/core/runtime.h"
#include "runtime/core/startup.h"
#include "runtime/seams.h"
#include "runtime/system/encoding.h"
#include "runtime/templates/template_reader.h"
#include "runtime/units/html_viewer.h"
#include "runtime/windows/form_window.h"
#include "runtime/windows/modal.h"

#include <QCoreApplication>
#include <QDir>
#include <QIcon>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <new>
#include <thread>

namespace {

// These three are written by the probe and cleared by addProbe. The value -1 means the probe has
// not run, which keeps that case apart from a real count of 0.
int g_probeRuns = 0;
int g_windowsLeftAtProbe = -1;
int g_panelsAtProbe = -1;

// Records the state at the moment it is called. A test can then tell afterwards whether the
// windows were gone and the tables emptied before this routine had its turn.
void probeRoutine()
{
    ++g_probeRuns;
    g_windowsLeftAtProbe = int(rt::Runtime::instance().loadedWindows().size());
    g_panelsAtProbe = panels.count();
}

// Registers the probe as an exit routine, with nothing of a run recorded yet.
void addProbe()
{
    g_probeRuns = 0;
    g_windowsLeftAtProbe = -1;
    g_panelsAtProbe = -1;
    AddExitRoutine(&probeRoutine);
}

// Does nothing on purpose: the template reader is only asked whether a handler name is known, so
// an entry in the table needs just some function to point at.
void noHandler()
{
}

// "Known" is the only name that resolves here, so a template that binds an event to another name
// has to be refused.
const std::vector<HandlerEntry> kHandlers { { "Known", &noHandler } };

// Steps of the program in which memory for a list or a text is asked for.
enum MemoryStep { FillTables, ReadChineseName, ReadEnglishName };

// More than any allocator can give: the request fails without a seam.
constexpr std::size_t Unobtainable = std::size_t(1) << 50;

// Builds the whole report as it is expected, with the size in plain decimal: 201 gives "分配 201
// 字节内存失败!". The comparison is exact, so the line ends belong to it.
QString outOfMemoryText(std::size_t bytes)
{
    return QStringLiteral("运行时出错!\r\n\r\n错误信息：分配 %1 字节内存失败!\r\n").arg(bytes);
}

// The argument is spliced in as raw JSON between the brackets of the list, so it must be one unit
// object or several separated by commas. Nothing is checked here, which lets tests pass bad units
// through.
QByteArray windowWith(const QByteArray& units)
{
    return R"({"windowId":"0x52010009","window":{"id":"0x06010008","left":0,"top":0,"width":100,"height":100,
               "settings":{"title":"t"},"events":{}},"units":[)"
        + units + "]}";
}

// Counts the paints of a web-browser box and notes whether its control existed at the first.
class BoxPaints : public QObject {
public:
    explicit BoxPaints(rt::HtmlViewerUnit& box)
        : m_box(box)
    {
        // The filter does not own the box. Qt drops a filter object from the box when the filter
        // is destroyed, so this object may be a local that ends before the box does.
        box.installEventFilter(this);
    }
    int count = 0;
    bool controlAtFirstPaint = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The test of the event type comes first, so other events leave the count alone. The count
        // is compared before it is raised, so the control is looked at only on the first paint,
        // and before the box itself handles that event.
        if (event->type() == QEvent::Paint && count++ == 0)
            controlAtFirstPaint = m_box.control() != nullptr;
        // Returning false passes the event on to the box. Returning true would swallow the paint,
        // and the box would never get to draw itself.
        return false;
    }

private:
    rt::HtmlViewerUnit& m_box;
};

} // namespace

// The base is told to start nothing, so each test brings up as much as it needs: only the template
// reader, RuntimeStartup, or the whole program through startProgram. Fatal errors are caught as
// testing::FatalExit, which carries the exit code and the report text. Seams that make a step fail
// are set before that step, and the probe shows whether exit routines ran.
class tst_Startup : public testing::ProgramTest {
    Q_OBJECT
public:
    tst_Startup()
        : ProgramTest(testing::Start::Nothing)
    {
    }

private slots:
    void templateCheck_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("valid");
        // The valid unit from which the other rows are made. Each takes its own copy, because
        // replace changes a QByteArray in place, and spoils one aspect of it, so a refusal can be
        // put down to that aspect.
        const QByteArray button = R"({"name":"按钮1","kind":"Button","id":"0x16010001","parent":0,"left":1,"top":2,
                                     "width":3,"height":4,"settings":{"caption":"ok"},"events":{"clicked":"Known"}})";
        QTest::newRow("valid") << windowWith(button) << true;
        QTest::newRow("not JSON") << QByteArray("{\"windowId\":") << false;
        QTest::newRow("unknown kind") << windowWith(QByteArray(button).replace("Button", "Slider")) << false;
        QTest::newRow("unknown setting") << windowWith(QByteArray(button).replace("\"caption\"", "\"label\"")) << false;
        // The numbers of the settings and events are the runtime's own: a template names them.
        QTest::newRow("setting by number") << windowWith(QByteArray(button).replace("\"caption\"", "\"10\"")) << false;
        // The value changes along with the name: "checked" takes a truth value, so leaving "ok"
        // there would have the row refused for its type and not for belonging to another kind.
        QTest::newRow("setting of another kind")
            << windowWith(QByteArray(button).replace("\"caption\"", "\"checked\"").replace("\"ok\"", "true")) << false;
        QTest::newRow("setting of the wrong type") << windowWith(QByteArray(button).replace("\"ok\"", "5")) << false;
        QTest::newRow("unknown handler") << windowWith(QByteArray(button).replace("Known", "Unknown")) << false;
        QTest::newRow("unknown event") << windowWith(QByteArray(button).replace("\"clicked\"", "\"pressed\"")) << false;
        QTest::newRow("event by number") << windowWith(QByteArray(button).replace("\"clicked\"", "\"0\"")) << false;
        QTest::newRow("event of another kind")
            << windowWith(QByteArray(button).replace("\"clicked\"", "\"created\"")) << false;
        QTest::newRow("unit id of a window")
            << windowWith(QByteArray(button).replace("0x16010001", "0x06010001")) << false;
        // The id is well formed, but no unit of this template carries it. In the valid row the
        // parent is 0.
        QTest::newRow("parent missing") << windowWith(
            QByteArray(button).replace("\"parent\":0", "\"parent\":\"0x16019999\""))
                                        << false;
        // The comma goes with the field, so the text is still valid JSON and the row tests the
        // missing size, not a parse error.
        QTest::newRow("unit without size") << windowWith(QByteArray(button).replace("\"width\":3,", "")) << false;
    }
    void templateCheck()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, valid);
        std::string why;
        // The view does not copy the bytes; they stay alive in the fetched array until the test
        // ends. The length is passed along, so no terminating zero is relied on.
        const auto t
            = rt::readWindowTemplate(std::string_view(data.constData(), std::size_t(data.size())), kHandlers, &why);
        QCOMPARE(t.has_value(), valid);
        // The reason must be filled in exactly when the template is refused: a refusal without a
        // reason fails, and so does a reason given for a valid template.
        QCOMPARE(why.empty(), valid);
    }

    void programTemplatesAreValid()
    {
        std::string why;
        QVERIFY2(rt::Runtime::instance().readTemplates(&why), why.c_str());
        const rt::WindowTemplate* main = rt::Runtime::instance().findTemplate(ids::MainWindow);
        QVERIFY(main);
        // The count is exact, so adding a unit to the main window's template or removing one means
        // changing this number too.
        QCOMPARE(main->units.size(), std::size_t(22));
        // Stored order is the reverse of creation order: 按钮5 first, 编辑框1 last.
        QCOMPARE(main->units.front().id, ids::main::按钮5.unit);
        QCOMPARE(main->units.back().id, ids::main::编辑框1.unit);
    }

    // A unit whose template stores none of its kind's settings reads each as the schema's default.
    void unstoredSettingsReadAsTheirDefaults_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("setting");
        // The type held in the variant also chooses how the value is compared below: text, truth
        // value, or else a 64-bit integer. Colours are therefore wrapped as qlonglong.
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("window title") << "Window"
                                      << "title" << QVariant(QString());
        QTest::newRow("button type") << "Button"
                                     << "type" << QVariant(0);
        QTest::newRow("check box checked") << "CheckBox"
                                           << "checked" << QVariant(false);
        QTest::newRow("panel border") << "DrawPanel"
                                      << "border" << QVariant(0);
        QTest::newRow("panel background") << "DrawPanel"
                                          << "backgroundColour" << QVariant(qlonglong(DefaultColour));
        // A default that is neither zero nor empty. A reader that returned a cleared value for
        // whatever is not stored would pass many of the other rows but not this one.
        QTest::newRow("panel auto-redraw") << "DrawPanel"
                                           << "autoRedraw" << QVariant(true);
        QTest::newRow("panel text colour") << "DrawPanel"
                                           << "textColour" << QVariant(0);
        QTest::newRow("panel text background") << "DrawPanel"
                                               << "textBackground" << QVariant(qlonglong(DefaultColour));
        QTest::newRow("dialog type") << "CommonDlg"
                                     << "dialogType" << QVariant(0);
        QTest::newRow("dialog file name") << "CommonDlg"
                                          << "fileName" << QVariant(QString());
        QTest::newRow("dialog overwrite prompt") << "CommonDlg"
                                                 << "overwritePrompt" << QVariant(false);
        QTest::newRow("picture box background") << "PicBox"
                                                << "backgroundColour" << QVariant(qlonglong(DefaultColour));
        QTest::newRow("label caption") << "Label"
                                       << "caption" << QVariant(QString());
        QTest::newRow("label word wrap") << "Label"
                                         << "wordWrap" << QVariant(false);
        QTest::newRow("label vertical alignment") << "Label"
                                                  << "verticalAlignment" << QVariant(1);
        // The plain label defaults to false for the setting of the same name, so a default has to
        // be looked up by kind and not by setting name alone.
        QTest::newRow("transparent label word wrap") << "TransLabel"
                                                     << "wordWrap" << QVariant(true);
        QTest::newRow("transparent label text colour") << "TransLabel"
                                                       << "textColour" << QVariant(0);
    }
    void unstoredSettingsReadAsTheirDefaults()
    {
        QFETCH(QString, kind);
        QFETCH(QString, setting);
        QFETCH(QVariant, expected);
        // Built once and kept until the process ends, because the program description below holds
        // only a view of these bytes. The seven units store no settings at all.
        static const QByteArray bare = [] {
            QJsonArray units;
            const char* kinds[] = { "Button", "CheckBox", "DrawPanel", "CommonDlg", "PicBox", "Label", "TransLabel" };
            // The ids run from 0x16010001 to 0x16010007. The pattern leaves room for one digit,
            // and the bound of 7 must match the list of kinds above.
            for (int i = 0; i < 7; ++i)
                units.append(QJsonObject { { "name", "u" }, { "kind", kinds[i] },
                    { "id", QStringLiteral("0x1601000%1").arg(i + 1) }, { "parent", 0 }, { "left", 0 }, { "top", 0 },
                    { "width", 20 }, { "height", 20 } });
            const QJsonObject window { { "id", "0x06010008" }, { "left", 0 }, { "top", 0 }, { "width", 100 },
                { "height", 100 } };
            return QJsonDocument(QJsonObject { { "windowId", "0x52010009" }, { "window", window }, { "units", units } })
                .toJson();
        }();
        static const ProgramDescription program { .name = "bare",
            .templates = { { "bare", std::string_view(bare.constData(), std::size_t(bare.size())) } },
            .handlers = {} };
        // The program has to be set before RuntimeStartup, since start-up is what reads its
        // templates.
        rt::setProgram(program);
        RuntimeStartup();
        QVERIFY(rt::loadWindow(0x52010009, false, false));
        const rt::WindowTemplate* t = rt::Runtime::instance().findTemplate(0x52010009);
        // The window itself is not in the list of units, so it is the starting choice and stays so
        // for "Window". A kind that matches no unit would leave it in place too, which the
        // comparison after the loop catches.
        const rt::UnitTemplate* unit = &t->window;
        for (const auto& u : t->units)
            if (rt::kindSchema(u.kind).name == kind)
                unit = &u;
        QCOMPARE(QString::fromUtf8(rt::kindSchema(unit->kind).name), kind);
        // The row gives the setting by name, while ReadUnitProperty wants a number; the schema
        // entry links the two.
        const rt::SettingEntry* entry = rt::findSetting(unit->kind, setting.toStdString());
        QVERIFY(entry);
        const Value read = ReadUnitProperty({ t->id, unit->id }, entry->number);
        // A missing value is ruled out before any conversion, so that it cannot pass for a default
        // of 0 or false.
        QVERIFY(!read.isNone());
        // The text is compared as an optional, so an empty text is expected to be present: an
        // absent one does not equal it.
        if (expected.typeId() == QMetaType::QString)
            QCOMPARE(read.text(), std::optional<Text>(rt::fromQt(expected.toString())));
        else if (expected.typeId() == QMetaType::Bool)
            QCOMPARE(read.toBool(), expected.toBool());
        else
            QCOMPARE(read.toInt64(), expected.toLongLong());
    }

    void unreadableTemplatesEndTheProgram()
    {
        // The JSON is well formed, and only the unit's kind is unknown. The failure therefore
        // comes from what the template says, not from parsing.
        static const QByteArray broken = windowWith("{\"kind\":\"Nothing\"}");
        static const ProgramDescription program { .name = "broken",
            .templates = { { "broken", std::string_view(broken.constData(), std::size_t(broken.size())) } },
            .handlers = {} };
        // Handed over as main() hands over the program's own.
        rt::setProgram(program);
        try {
            RuntimeStartup();
            QFAIL("start-up went on with an unreadable template");
        } catch (const testing::FatalExit& exit) {
            QCOMPARE(exit.code, -1);
            QCOMPARE(exit.text, QStringLiteral("运行时出错!\r\n\r\n错误信息：载入窗口模板数据段出错!\r\n"));
        }
    }

    void startupState()
    {
        // Moves away first, so that finding the application's directory afterwards shows that
        // start-up changed to it.
        QDir::setCurrent(QDir::rootPath());
        testing::startProgram();
        QCOMPARE(QDir::currentPath(), QCoreApplication::applicationDirPath());
        auto* window = rt::Runtime::instance().findLoaded(ids::MainWindow);
        QVERIFY(window && window->window);
        QVERIFY(window->window->isVisible());
        QCOMPARE(window->window->windowTitle(), QStringLiteral("墨迹工坊  v6.0"));
        // The template stores no icon, so the window shows the program's own, in three sizes.
        QCOMPARE(window->window->windowIcon().availableSizes(), (QList<QSize> { { 16, 16 }, { 32, 32 }, { 48, 48 } }));
    }

    void exitRoutineRegisteredTwiceRunsOnce()
    {
        addProbe();
        addProbe();
        rt::runExitProcessing(0);
        // The second addProbe clears counters that are still untouched, so a count of 2 would mean
        // that the same function had been entered in the list twice.
        QCOMPARE(g_probeRuns, 1);
    }

    void closingMainWindowEndsTheProgram()
    {
        testing::startProgram();
        // Registered after FreeGlobals, which the start-up registered.
        addProbe();
        // The close is queued and happens only once the loop runs. Closing directly would leave no
        // window before RunMessageLoop, which would then return at once without having been
        // tested.
        QTimer::singleShot(0, [] { rt::Runtime::instance().findLoaded(ids::MainWindow)->window->close(); });
        RunMessageLoop();
        QVERIFY(rt::Runtime::instance().loadedWindows().empty());
        // Leaving the loop does not run the exit routines; that is left to runExitProcessing,
        // called next.
        QCOMPARE(g_probeRuns, 0);
        QCOMPARE(rt::runExitProcessing(0), 0);
        QCOMPARE(g_probeRuns, 1);
        QCOMPARE(g_windowsLeftAtProbe, 0);
        // FreeGlobals ran before the probe, which was registered after it.
        QCOMPARE(g_panelsAtProbe, 0);
    }

    void runMessageLoopReturnsAtOnceWithNoWindow()
    {
        RuntimeStartup();
        bool timerFired = false;
        // The timer is still pending when the loop returns; its context ends it with this test,
        // so that it cannot fire later and write to this finished frame.
        QObject context;
        QTimer::singleShot(0, &context, [&] { timerFired = true; });
        RunMessageLoop();
        QVERIFY(!timerFired);
    }

    void browserControlStartsAfterTheFirstPaint()
    {
        testing::startProgram();
        QWidget* window = rt::Runtime::instance().findLoaded(ids::MainWindow)->window;
        // The cast is to a reference, so a unit of another kind throws std::bad_cast here and does
        // not give a null that would be used later.
        auto& box = dynamic_cast<rt::HtmlViewerUnit&>(testing::unitOf(ids::main::超文本浏览框1));
        // Loading has ended: the window is shown with every unit and its panels drawn by event 0,
        // and the browser box has not started its control yet.
        QVERIFY(window->isVisible());
        QCOMPARE(panels.count(), 6);
        QVERIFY(box.isVisible());
        QVERIFY(!box.control());
        // The box is painted blank first; the control starts after that paint and fills the box.
        BoxPaints paints(box);
        // Waiting runs the event loop, and both the first paint and the start of the control
        // happen in here. The paint counter must be in place before this line, or the first paint
        // would be missed.
        QTRY_VERIFY(box.control());
        // Needed beside the next check: the flag also stays false when no paint was seen at all.
        QVERIFY(paints.count > 0);
        QVERIFY(!paints.controlAtFirstPaint);
        QCOMPARE(box.control()->geometry(), box.rect());
        QVERIFY(box.control()->isVisibleTo(window));
    }

    void startWindowThatCannotBeLoaded()
    {
        // Must be set before startUp, which loads the start window and so meets the failure.
        rt::seams::failBrowserControl = true;
        // The probe stands for the exit routines that a fatal error drops, FreeGlobals among them,
        // which the start-up registers before it loads the start window.
        addProbe();
        try {
            startUp();
            QFAIL("the start window loaded without its web-browser control");
        } catch (const testing::FatalExit& exit) {
            QCOMPARE(exit.code, -1);
            QCOMPARE(exit.text, QStringLiteral("运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n"));
        }
        QCOMPARE(g_probeRuns, 0);
        QVERIFY(rt::Runtime::instance().loadedWindows().empty());
    }

    void memoryForListsAndTexts_data()
    {
        QTest::addColumn<int>("step");
        // Requests of at least this many bytes fail, while the bytes column is the size the report
        // must name. In the first row 17 lets the lists of 8 and 16 bytes through and stops the
        // one of 32, so two panels are left.
        QTest::addColumn<int>("failAtLeast");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("panelsLeft");
        QTest::addColumn<int>("fontFacesLeft");
        // panels grows to 1, 2, 4 and 8 elements of 8 bytes; the copy of the six typeface names
        // first makes a list of six elements, each a text or absent.
        QTest::newRow("panels grows to four") << int(FillTables) << 17 << int(4 * sizeof(UnitRef)) << 2 << 0;
        // 65 lies just above the 64 bytes that panels needs for eight elements. All six panels are
        // therefore added, and the list of typeface names is the first request to fail, with
        // nothing in fontFaces yet.
        QTest::newRow("fontFaces: the new list")
            << int(FillTables) << 65 << int(6 * sizeof(std::optional<Text>)) << 6 << 0;
        // A name of n UTF-8 bytes is read as a text of n + 1 bytes, its terminating zero included.
        QTest::newRow("the Chinese name read") << int(ReadChineseName) << 600 << 601 << 6 << 6;
        // The limit lies well above what the Chinese name needs, so that name is read first
        // without trouble. The 3000 letters written into the second box take one byte each.
        QTest::newRow("the English name read") << int(ReadEnglishName) << 3000 << 3001 << 6 << 6;
    }
    void memoryForListsAndTexts()
    {
        QFETCH(int, step);
        QFETCH(int, failAtLeast);
        QFETCH(int, bytes);
        QFETCH(int, panelsLeft);
        QFETCH(int, fontFacesLeft);
        testing::startProgram();
        addProbe();
        // Start-up has already filled the tables, so InitGlobals clears them and the handler can
        // grow them again from nothing. The name rows keep the full tables and write a long text
        // instead: 200 characters of three UTF-8 bytes each make 600.
        if (step == FillTables)
            InitGlobals();
        else if (step == ReadChineseName)
            WriteUnitProperty(ids::main::编辑框1, EditContent, QString(200, QChar(0x6C5F)).toStdString());
        else
            WriteUnitProperty(ids::main::编辑框2, EditContent, Text(3000, 'a'));
        // Set last, after the long texts are written. Set earlier, it could fail those writes and
        // not the step under test.
        rt::seams::failAllocationOfAtLeast = std::size_t(failAtLeast);
        try {
            if (step == FillTables)
                OnMainWindowCreated();
            else
                RenderSignatures();
            QFAIL("the handler went on without the memory");
        } catch (const testing::FatalExit& exit) {
            QCOMPARE(exit.code, -1);
            QCOMPARE(exit.text, outOfMemoryText(std::size_t(bytes)));
        }
        // The exit routines were dropped: FreeGlobals did not empty the tables.
        QCOMPARE(g_probeRuns, 0);
        QCOMPARE(panels.count(), panelsLeft);
        QCOMPARE(fontFaces.count(), fontFacesLeft);
    }

    void failedAllocation_data()
    {
        QTest::addColumn<bool>("uiThread");
        QTest::addColumn<bool>("nothrow");
        QTest::addColumn<QString>("outcome");
        // A plain request on this thread ends in the fatal report, which names 1125899906842624
        // bytes, or 2 to the power of 50. The nothrow form yields null on either thread, and a
        // plain request elsewhere throws the standard exception.
        QTest::newRow("user-interface thread") << true << false << outOfMemoryText(Unobtainable);
        QTest::newRow("user-interface thread, nothrow") << true << true << QStringLiteral("null");
        QTest::newRow("another thread") << false << false << QStringLiteral("std::bad_alloc");
        QTest::newRow("another thread, nothrow") << false << true << QStringLiteral("null");
    }
    void failedAllocation()
    {
        QFETCH(bool, uiThread);
        QFETCH(bool, nothrow);
        QFETCH(QString, outcome);
        RuntimeStartup();
        addProbe();
        QString seen;
        // Everything thrown is caught inside the lambda, because an exception that leaves a
        // thread's function ends the process. The result is read only after the thread is joined,
        // so the two threads do not touch the string at the same time.
        auto allocate = [&] {
            try {
                void* block = nothrow ? ::operator new(Unobtainable, std::nothrow) : ::operator new(Unobtainable);
                seen = block ? QStringLiteral("memory") : QStringLiteral("null");
                ::operator delete(block);
            } catch (const std::bad_alloc&) {
                seen = QStringLiteral("std::bad_alloc");
            } catch (const testing::FatalExit& exit) {
                seen = exit.text;
            }
        };
        if (uiThread)
            allocate();
        else
            std::thread(allocate).join();
        QCOMPARE(seen, outcome);
        QCOMPARE(g_probeRuns, 0);
    }

    void boxShownAfterFailedAllocation()
    {
        // The real box, not the seam: it must still be made and shown once an allocation failed.
        rt::seams::fatalBox = nullptr;
        // Throwing takes the place of ending the process and brings control back to the test. The
        // text is left empty because the real box is read instead.
        rt::seams::fatalExit = [](int code) { throw testing::FatalExit { code, {} }; };
        RuntimeStartup();
        QString shown;
        QTimer answer;
        // The open box runs an event loop of its own, and the timer fires inside it. Each tick
        // looks for a visible message box, since the test itself is held up in the allocation
        // until the box is closed.
        QObject::connect(&answer, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    shown = box->windowTitle() + u'|' + box->text();
                    // Closing the box lets the report go on to the exit seam. Without the click
                    // the test would wait here for good.
                    box->button(QMessageBox::Ok)->click();
                }
        });
        // Must be running before the allocation, as no line of the test is reached while the box
        // is open.
        answer.start(10);
        try {
            (void)::operator new(Unobtainable);
            QFAIL("the allocation did not fail");
        } catch (const testing::FatalExit& exit) {
            QCOMPARE(exit.code, -1);
        }
        // The box shows the report with plain line feeds, so the expected text is converted before
        // the comparison.
        QCOMPARE(shown,
            QStringLiteral("错误|")
                + outOfMemoryText(Unobtainable).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }

    void memoryFaultEndsTheProcess_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("output");
        QTest::newRow("a text") << QStringLiteral("text") << outOfMemoryText(201);
        // A Qt container takes its memory from malloc and throws std::bad_alloc when it gets none;
        // nothing catches it, and the size asked for is not known where it ends.
        QTest::newRow("a Qt container") << QStringLiteral("container") << QStringLiteral("运行时出错!\r\n\r\n");
    }
    void memoryFaultEndsTheProcess()
    {
        QFETCH(QString, step);
        QFETCH(QString, output);
        QProcess probe;
        // Runs as a separate program because the process really ends here, with no seam to throw.
        // The argument chooses which kind of memory request fails.
        probe.start(QStringLiteral(MOJI_MEMORY_FAULT_PROBE), { step });
        QVERIFY(probe.waitForFinished(60000));
        // An exception that ends in abort would count as a crash, so this shows that the process
        // left through an ordinary exit.
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        // The exit code is -1, of which a POSIX system hands on only the low eight bits: 255.
        QCOMPARE(probe.exitCode(), 255);
        // The box text, and no sign of the exit routine, which was dropped.
        QCOMPARE(QString::fromUtf8(probe.readAllStandardOutput()), output);
    }

    void eventsHeldWhileFatalBoxIsOpen()
    {
        testing::startProgram();
        int clicksHandled = 0;
        rt::Unit& preview = testing::unitOf(ids::main::按钮1);
        // A probe handler stands where the click would go: the window templates bind by name.
        QObject::connect(static_cast<QPushButton*>(preview.widget()), &QPushButton::clicked, [&] {
            // The handler is connected straight to the Qt button, so it asks for the hold itself,
            // and a click counts only when events are not held.
            if (!rt::Runtime::instance().eventsHeld())
                ++clicksHandled;
        });
        QTest::mouseClick(preview.widget(), Qt::LeftButton);
        // Shows that a click is counted while no box is open. Without this, an unchanged count at
        // the end would prove nothing.
        QCOMPARE(clicksHandled, 1);
        bool clickedWhileOpen = false;
        // Stands in for the open box: the click is made at the very time the user would be looking
        // at the report.
        rt::seams::fatalBox = [&](const QString&) {
            QTest::mouseClick(preview.widget(), Qt::LeftButton);
            clickedWhileOpen = true;
        };
        rt::seams::fatalExit = [](int code) { throw testing::FatalExit { code, {} }; };
        try {
            ReportRuntimeError(1);
        } catch (const testing::FatalExit& exit) {
            QCOMPARE(exit.code, -1);
        }
        // Confirms that the second click was really made, so that the count staying at 1 means it
        // was held back.
        QVERIFY(clickedWhileOpen);
        QCOMPARE(clicksHandled, 1);
    }
};

MOJI_TEST_MAIN(tst_Startup)
#include "tst_startup.moc"
