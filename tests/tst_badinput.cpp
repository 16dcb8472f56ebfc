// What the program is given cannot crash it or lose what the user typed: odd names in the two edit
// boxes, and a close request for a window that is disabled. A call of the runtime that names the
// wrong unit, property or event ends the program through the fatal report. Awkward save paths are
// tst_save's.

#include "test_support.h"

#include "app/handlers.h"
#include "ids.h"
#include "platform/drawing.h"
#include "platform/system.h"
#include "platform/units.h"
#include "runtime/core/runtime.h"
#include "runtime/system/encoding.h"
#include "runtime/windows/form_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtTest/qtestspontaneevent.h>

#include <functional>

namespace {

using testing::answerDialog;

constexpr UnitRef kChineseName = ids::main::编辑框1;
constexpr UnitRef kEnglishName = ids::main::编辑框2;
using testing::kPanels;
// Panels 1 to 4 show the Chinese name, 5 and 6 the English one.
constexpr int kChinesePanels = 4;

// How a name reaches its edit box.
enum class Entry {
    Set, // written as the box's content (property 8), as a program or a paste would
    Keys, // typed as key presses that carry the characters as their text
    InputMethod, // committed by an input method, as characters outside the keyboard arrive
};

QLineEdit& editBox(UnitRef ref)
{
    return *static_cast<QLineEdit*>(testing::widgetOf(ref));
}

void enter(UnitRef box, Entry entry, const QString& text)
{
    QLineEdit& edit = editBox(box);
    switch (entry) {
    case Entry::Set:
        WriteUnitProperty(box, EditContent, rt::fromQt(text));
        return;
    case Entry::Keys:
        WriteUnitProperty(box, EditContent, Value());
        // One key press per character, whole surrogate pairs included, with no key of its own.
        for (const uint c : text.toUcs4()) {
            const QString s = QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
            QTest::sendKeyEvent(QTest::Press, &edit, Qt::Key_unknown, s, Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, &edit, Qt::Key_unknown, s, Qt::NoModifier);
        }
        return;
    case Entry::InputMethod: {
        WriteUnitProperty(box, EditContent, Value());
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(&edit, &event);
        return;
    }
    }
}

// The panel as Qt draws the lines on the caption-only panel, centred by the extent of the whole
// text taken as one line, in the panel's name font and white on black.
QImage drawnAsQtDraws(const QImage& captionOnly, const QFont& font, const QString& text, const QStringList& lines)
{
    QImage out = captionOnly.copy();
    const QFontMetrics metrics(font, &out);
    const int height = metrics.ascent() + metrics.descent();
    const int x = int((out.width() - metrics.horizontalAdvance(text)) / 2.0);
    const int y = int((out.height() - height) / 2.0);
    QPainter painter(&out);
    painter.setFont(font);
    painter.setPen(QColor(Qt::white));
    for (int i = 0; i < lines.size(); ++i)
        if (!lines.at(i).isEmpty())
            painter.drawText(x, y + i * (height + 2) + metrics.ascent(), lines.at(i));
    return out;
}

// The text as a code page 936 program would keep it: every character the code page lacks is "?".
QString asCodePage936(const QString& text)
{
    QString out;
    for (const uint c : text.toUcs4()) {
        const QString s = QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
        QStringEncoder encoder("GBK");
        const QByteArray bytes = encoder.encode(s);
        QStringDecoder decoder("GBK");
        const QString back = decoder.decode(bytes);
        out += (encoder.hasError() || back != s) ? QStringLiteral("?") : s;
    }
    return out;
}

} // namespace

// A call that misuses the runtime.
using Misuse = std::function<void()>;

Q_DECLARE_METATYPE(UnitRef)
Q_DECLARE_METATYPE(Entry)
Q_DECLARE_METATYPE(Misuse)

class tst_BadInput : public testing::ProgramTest {
    Q_OBJECT
public:
    tst_BadInput()
        : ProgramTest(testing::Start::MainWindow)
    {
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Names -------------------------------------------------------------------------------------

    void names_data()
    {
        QTest::addColumn<UnitRef>("box");
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("kept"); // what the box holds afterwards, byte for byte in UTF-8
        QTest::addColumn<QStringList>("lines"); // what the panels show, line by line
        const UnitRef cn = kChineseName, en = kEnglishName;
        const Entry set = Entry::Set, keys = Entry::Keys, im = Entry::InputMethod;
        const QString qian = QStringLiteral("签");

        QTest::newRow("empty: the caption alone") << cn << set << QString() << QString() << QStringList();
        QTest::newRow("one character") << cn << set << qian << qian << QStringList { qian };
        QTest::newRow("one character typed") << cn << keys << qian << qian << QStringList { qian };
        QTest::newRow("one letter typed") << en << keys << "A"
                                          << "A" << QStringList { "A" };
        // Longer than QLineEdit's own limit of 32767: the box keeps all of it, the panel shows the
        // middle part, clipped at both edges.
        const QString c10k(10000, QChar(0x7B7E)), c100k(100000, QChar(0x7B7E));
        const QString w100k(100000, QLatin1Char('W'));
        QTest::newRow("10,000 characters") << cn << set << c10k << c10k << QStringList { c10k };
        QTest::newRow("10,000 characters typed") << cn << keys << c10k << c10k << QStringList { c10k };
        QTest::newRow("100,000 characters") << cn << set << c100k << c100k << QStringList { c100k };
        QTest::newRow("100,000 letters") << en << set << w100k << w100k << QStringList { w100k };

        // Control characters: kept when written, drawn inside the line (CR and LF end it). A key
        // press carrying one inserts nothing: QLineEdit takes printable text only.
        for (int c = 1; c <= 0x7F; c = c == 0x1F ? 0x7F : c + 1) {
            const QString given = QStringLiteral("A") + QChar(c) + QStringLiteral("B");
            const bool lineEnd = c == '\r' || c == '\n';
            const QString name = QStringLiteral("0x%1").arg(c, 2, 16, QLatin1Char('0'));
            QTest::newRow(qPrintable(name + QStringLiteral(" written")))
                << en << set << given << given << (lineEnd ? QStringList { "A", "B" } : QStringList { given });
            QTest::newRow(qPrintable(name + QStringLiteral(" typed")))
                << en << keys << given << "AB" << QStringList { "AB" };
        }
        // Line breaks: a written name keeps them; CR LF and LF LF end one line, CR CR two.
        const struct {
            const char* name;
            QString brk;
            QStringList lines;
        } breaks[] = {
            { "CR", "\r", { "签", "名" } },
            { "LF", "\n", { "签", "名" } },
            { "CR LF", "\r\n", { "签", "名" } },
            { "CR CR", "\r\r", { "签", "", "名" } },
            { "LF LF", "\n\n", { "签", "名" } },
        };
        for (const auto& b : breaks) {
            const QString given = QStringLiteral("签") + b.brk + QStringLiteral("名");
            QTest::newRow(b.name) << cn << set << given << given << b.lines;
        }

        // Characters that code page 936 lacks stay themselves: kept, drawn, and saved.
        const QString ext = QString::fromUcs4(U"\U00020BB7野"); // 𠮷, outside the basic plane
        const QString emoji = QString::fromUcs4(U"笑\U0001F600");
        const QString hangul = QStringLiteral("한글");
        const QString hebrew = QStringLiteral("שלום");
        const QString arabic = QStringLiteral("سلام");
        const QString mixed = QStringLiteral("Ada שלום 1");
        QTest::newRow("outside the basic plane") << cn << set << ext << ext << QStringList { ext };
        QTest::newRow("outside the basic plane, input method") << cn << im << ext << ext << QStringList { ext };
        QTest::newRow("outside the basic plane typed") << cn << keys << ext << ext << QStringList { ext };
        QTest::newRow("emoji typed") << cn << keys << emoji << emoji << QStringList { emoji };
        QTest::newRow("emoji") << cn << set << emoji << emoji << QStringList { emoji };
        QTest::newRow("emoji, input method") << cn << im << emoji << emoji << QStringList { emoji };
        QTest::newRow("Hangul") << cn << set << hangul << hangul << QStringList { hangul };
        QTest::newRow("Hangul typed") << cn << keys << hangul << hangul << QStringList { hangul };
        QTest::newRow("Hebrew, right to left") << en << set << hebrew << hebrew << QStringList { hebrew };
        QTest::newRow("Hebrew typed") << en << keys << hebrew << hebrew << QStringList { hebrew };
        QTest::newRow("Arabic, right to left") << en << set << arabic << arabic << QStringList { arabic };
        QTest::newRow("Arabic typed") << en << keys << arabic << arabic << QStringList { arabic };
        QTest::newRow("left to right around right to left") << en << set << mixed << mixed << QStringList { mixed };
    }
    void names()
    {
        QFETCH(UnitRef, box);
        QFETCH(Entry, entry);
        QFETCH(QString, given);
        QFETCH(QString, kept);
        QFETCH(QStringList, lines);
        const bool chinese = box == kChineseName;

        // The panels with this box empty: captions, and the other box's name as it stands.
        WriteUnitProperty(box, EditContent, Value());
        testing::click(ids::main::按钮1);
        const QList<QImage> before = testing::panelSurfaces();

        enter(box, entry, given);
        QCOMPARE(editBox(box).text(), kept);
        const Value read = ReadUnitProperty(box, EditContent);
        QCOMPARE(read.isNone(), kept.isEmpty());
        QCOMPARE(QByteArray::fromStdString(read.text().value_or(Text())), kept.toUtf8());

        testing::click(ids::main::按钮1);
        const QList<QImage> after = testing::panelSurfaces();
        const QString substituted = asCodePage936(kept);
        for (int i = 0; i < 6; ++i) {
            const bool shows = chinese == (i < kChinesePanels);
            if (!shows) {
                QVERIFY2(after.at(i) == before.at(i), qPrintable(QStringLiteral("panel %1 changed").arg(i + 1)));
                continue;
            }
            const QFont font = testing::panelOf(kPanels[i]).drawingFont();
            const QImage expected = drawnAsQtDraws(before.at(i), font, kept, lines);
            QVERIFY2(after.at(i) == expected, qPrintable(QStringLiteral("panel %1 is not as Qt draws it").arg(i + 1)));
            if (!kept.isEmpty())
                QVERIFY2(after.at(i) != before.at(i), qPrintable(QStringLiteral("panel %1 shows no name").arg(i + 1)));
            // Where a character is one that code page 936 lacks, the panel does not show "?".
            if (substituted != kept) {
                QStringList substitutedLines;
                for (const QString& line : lines)
                    substitutedLines << asCodePage936(line);
                QVERIFY2(after.at(i) != drawnAsQtDraws(before.at(i), font, substituted, substitutedLines),
                    qPrintable(QStringLiteral("panel %1 shows \"?\"").arg(i + 1)));
            }
        }

        // The box keeps the name after the render, and the saved file is what the screen shows.
        QCOMPARE(editBox(box).text(), kept);
        const QString path = m_dir.filePath(QStringLiteral("names.bmp"));
        QFile::remove(path);
        answerDialog(path);
        SaveSignatureImage();
        QVERIFY(testing::fileShowsThePanels(path));
    }

    // Close requests ----------------------------------------------------------------------------

    void windowManagerClose_data()
    {
        QTest::addColumn<bool>("aboutOpen");
        QTest::addColumn<bool>("closes");
        QTest::newRow("main window alone: it closes") << false << true;
        QTest::newRow("main window disabled under the about window: refused") << true << false;
    }
    void windowManagerClose()
    {
        QFETCH(bool, aboutOpen);
        QFETCH(bool, closes);
        bool mainLoaded = false;
        bool mainEnabled = false;
        // The window manager's close request: a close event that comes from the window system.
        auto requestClose = [&] {
            QCloseEvent event;
            QSpontaneKeyEvent::setSpontaneous(&event);
            // As QTest delivers its events: sendEvent() would clear the spontaneous flag.
            qApp->notify(testing::windowOf(ids::MainWindow), &event);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            mainLoaded = testing::windowOf(ids::MainWindow) != nullptr;
            mainEnabled = mainLoaded && testing::windowOf(ids::MainWindow)->isEnabled();
        };
        if (aboutOpen) {
            // The request comes once the about window's nested loop runs.
            QTimer timer;
            QObject::connect(&timer, &QTimer::timeout, [&] {
                if (rt::Runtime::instance().innermostModal() != ids::AboutWindow)
                    return;
                timer.stop();
                requestClose();
                testing::windowOf(ids::AboutWindow)->close();
            });
            timer.start(0);
            QVERIFY(LoadWindow(ids::about::window, Omitted, true));
        } else {
            requestClose();
        }
        QCOMPARE(mainLoaded, !closes);
        QCOMPARE(mainEnabled, false); // disabled under the about window, or gone
        if (!closes) {
            // Once the about window is closed, the main window is enabled and closes as usual.
            QVERIFY(testing::windowOf(ids::MainWindow)->isEnabled());
            requestClose();
            QVERIFY(!mainLoaded);
        }
    }

    // Misuse of the runtime's calls -------------------------------------------------------------

    void misuseEndsThroughTheFatalReport_data()
    {
        QTest::addColumn<Misuse>("call");
        QTest::addColumn<QString>("message");
        const UnitRef preview = ids::main::按钮1;
        const UnitRef inverted = ids::main::选择框1;
        const UnitRef dialog = ids::main::通用对话框1;
        QTest::newRow("panel call on an edit box")
            << Misuse([] { PanelClear(kChineseName); }) << QStringLiteral("单元 0x16010002 不是画板");
        QTest::newRow("text measured on a check box")
            << Misuse([=] { PanelTextWidth(inverted, Text("江月")); }) << QStringLiteral("单元 0x16010013 不是画板");
        QTest::newRow("panel copied onto a button") << Misuse([=] { PanelCopy(kPanels[0], 0, 0, 10, 10, preview); })
                                                    << QStringLiteral("单元 0x16010008 不是画板");
        QTest::newRow("picture of a common dialog")
            << Misuse([=] { PanelGetPicture(dialog); }) << QStringLiteral("单元 0x16010033 不是画板");
        QTest::newRow("dialog opened on a panel")
            << Misuse([] { DialogOpen(kPanels[0]); }) << QStringLiteral("单元 0x16010003 不是通用对话框");
        QTest::newRow("property unknown to a check box read")
            << Misuse([=] { ReadUnitProperty(inverted, 99); }) << QStringLiteral("单元 0x16010013 不能读取属性 99");
        QTest::newRow("property unknown to a button written") << Misuse(
            [=] { WriteUnitProperty(preview, 8, Value(1)); }) << QStringLiteral("单元 0x16010008 不能写入属性 8");
        QTest::newRow("a panel's font written whole")
            << Misuse([] { WriteUnitProperty(kPanels[0], PanelFont, Value("宋体")); })
            << QStringLiteral("单元 0x16010003 不能写入属性 22");
        QTest::newRow("font member of an edit box")
            << Misuse([] { WriteUnitProperty(kChineseName, 12, FontBold, true); })
            << QStringLiteral("单元 0x16010002 的属性 12 不是字体属性");
        QTest::newRow("font member of a panel's background colour")
            << Misuse([] { WriteUnitProperty(kPanels[0], PanelBackColour, FontBold, true); })
            << QStringLiteral("单元 0x16010003 的属性 9 不是字体属性");
        QTest::newRow("event unknown to a button's kind")
            << Misuse([=] { rt::Runtime::instance().raiseEvent(preview.window, preview.unit, 1); })
            << QStringLiteral("单元 0x16010008 没有事件 1");
        QTest::newRow("event of a unit that the template does not hold")
            << Misuse([] { rt::Runtime::instance().raiseEvent(ids::MainWindow, 0x16019999, 0); })
            << QStringLiteral("窗口模板中没有单元 0x16019999");
    }
    void misuseEndsThroughTheFatalReport()
    {
        QFETCH(Misuse, call);
        QFETCH(QString, message);
        try {
            call();
            QFAIL("the misuse went on");
        } catch (const testing::FatalExit& exit) {
            QCOMPARE(exit.code, -1);
            QCOMPARE(exit.text, QStringLiteral("运行时出错!\r\n\r\n错误信息：") + message + QStringLiteral("\r\n"));
        }
        // The report held every event back for good: a handler bound to a click runs no more.
        QVERIFY(rt::Runtime::instance().eventsHeld());
    }

private:
    QTemporaryDir m_dir;
};

MOJI_TEST_MAIN(tst_BadInput)
#include "tst_badinput.moc"
