// The six panels on a screen of more device pixels than logical ones. The window shows them drawn
// at the screen's resolution; their memory surfaces and the saved picture hold exactly what a run
// on a screen of one device pixel per logical pixel gives, which this executable draws in a child
// process of its own for comparison.
//
// CTest runs it with QT_SCALE_FACTOR set, on an offscreen platform of two screens, the second
// with a device pixel ratio of its own, so that a window can move to another ratio.

#include "test_support.h"

#include "app/handlers.h"
#include "ids.h"
#include "platform/drawing.h"
#include "platform/units.h"
#include "runtime/core/process.h"
#include "runtime/templates/unit_schema.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <array>
#include <cmath>

namespace {

using testing::kPanels;
constexpr UnitRef kChineseName = ids::main::编辑框1;
constexpr UnitRef kEnglishName = ids::main::编辑框2;
constexpr UnitRef kInverted = ids::main::选择框1;
constexpr UnitRef kCanvas = ids::main::保存图片;

const char* const kReferenceOption = "--draw-at-ratio-one";

// What the user types before pressing "预览". The faces of the Chinese panels are not installed:
// fontconfig gives DejaVu Sans for them, which has no Chinese characters, so every Chinese name is
// drawn in a fallback font, and a name of both scripts in two fonts on one line.
struct Input {
    const char* row;
    const char* chinese; // null: what the box holds at start-up
    const char* english;
    bool inverted;
};
const Input kInputs[] = {
    { "start-up names", nullptr, nullptr, true },
    { "start-up names, black on white", nullptr, nullptr, false },
    { "Latin and Chinese in one Chinese name", "Lumen江月", "Ada", true },
    { "Chinese characters in the English name", "王小明", "Lumen 江月", false },
    { "names of two lines", "江\n月", "Ada\r\nLumen", true },
};

struct Drawn {
    QList<QByteArray> surfaces;
    QByteArray file;
};

QByteArray bytesOf(const QImage& image)
{
    return QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
}

// Types the input, presses "预览" and saves into folder; the six memory surfaces and the file.
Drawn draw(const Input& input, const QString& folder)
{
    if (input.chinese)
        WriteUnitProperty(kChineseName, EditContent, Text(input.chinese));
    if (input.english)
        WriteUnitProperty(kEnglishName, EditContent, Text(input.english));
    static_cast<QCheckBox*>(testing::widgetOf(kInverted))->setChecked(input.inverted);
    RenderSignatures();
    Drawn drawn;
    for (const UnitRef& ref : kPanels)
        drawn.surfaces.append(bytesOf(testing::panelOf(ref).surface()));
    const QString path = folder + QStringLiteral("/signature.bmp");
    testing::answerDialog(path);
    SaveSignatureImage();
    drawn.file = testing::readFile(path);
    QFile::remove(path);
    return drawn;
}

QString referencePath(const QString& folder, int input, int part)
{
    return QStringLiteral("%1/%2-%3").arg(folder).arg(input).arg(part);
}

// The child process: every input drawn at a ratio of 1, each surface and the file in a file of its own.
int drawReferences(const QString& folder)
{
    if (qApp->devicePixelRatio() != 1.0)
        return 2;
    for (int i = 0; i < int(std::size(kInputs)); ++i) {
        testing::startProgram();
        const Drawn drawn = draw(kInputs[i], folder);
        testing::stopProgram();
        for (int part = 0; part < drawn.surfaces.size(); ++part)
            testing::writeFile(referencePath(folder, i, part), drawn.surfaces[part]);
        if (!testing::writeFile(referencePath(folder, i, 6), drawn.file))
            return 3;
    }
    return 0;
}

QSize displaySize(const QSize& logical, qreal ratio)
{
    return QSize(int(std::ceil(logical.width() * ratio)), int(std::ceil(logical.height() * ratio)));
}

// The memory surface blown up pixel by pixel, as the window showed it before it had a display surface.
QImage blownUp(const QImage& memory, const QSize& size)
{
    return memory.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation).convertToFormat(QImage::Format_RGB32);
}

int differingPixels(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
    return count;
}

// The bounding box of the pixels that differ from the top-left one, the background.
QRect inkRect(const QImage& image)
{
    const QRgb background = image.pixel(0, 0);
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

QImage deviceImage(const QImage& display)
{
    QImage copy = display.copy();
    copy.setDevicePixelRatio(1);
    return copy;
}

QWidget* mainWindow()
{
    return testing::widgetOf(kPanels[0])->window();
}

// Paints the main window as the message loop would.
void paintWindow()
{
    mainWindow()->repaint();
    QCoreApplication::processEvents();
}

// The screen of the lowest ratio, where the tests begin.
QScreen* plainScreen()
{
    QScreen* plain = QGuiApplication::primaryScreen();
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->devicePixelRatio() < plain->devicePixelRatio())
            plain = screen;
    return plain;
}

QScreen* otherScreen()
{
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != mainWindow()->screen())
            return screen;
    return nullptr;
}

// Moves the main window to a screen and paints it there.
void showOn(QScreen* screen)
{
    mainWindow()->windowHandle()->setScreen(screen);
    QCoreApplication::processEvents();
    paintWindow();
}

} // namespace

class tst_HiDpi : public testing::ProgramTest {
    Q_OBJECT
public:
    tst_HiDpi()
        : ProgramTest(testing::Start::MainWindow)
    {
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(qApp->devicePixelRatio() > 1, "run with QT_SCALE_FACTOR above 1");
        QVERIFY(m_references.isValid());
        // The references come from this executable on a plain offscreen screen without scaling.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_SCALE_FACTOR"));
        env.remove(QStringLiteral("QT_SCREEN_SCALE_FACTORS"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(
            QCoreApplication::applicationFilePath(), { QString::fromLatin1(kReferenceOption), m_references.path() });
        QVERIFY(child.waitForFinished(120000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }

    void memorySurfacesAndFileAsAtRatioOne_data()
    {
        QTest::addColumn<int>("input");
        for (int i = 0; i < int(std::size(kInputs)); ++i)
            QTest::newRow(kInputs[i].row) << i;
    }
    void memorySurfacesAndFileAsAtRatioOne()
    {
        QFETCH(int, input);
        const Drawn drawn = draw(kInputs[input], m_files.path());
        for (int part = 0; part < 6; ++part) {
            const QByteArray reference = testing::readFile(referencePath(m_references.path(), input, part));
            QCOMPARE(reference.size(), 180 * 100 * 4);
            QVERIFY2(drawn.surfaces[part] == reference, qPrintable(QStringLiteral("panel %1").arg(part + 1)));
        }
        QCOMPARE(drawn.file.size(), 324054);
        QVERIFY(drawn.file == testing::readFile(referencePath(m_references.path(), input, 6)));
    }

    void displaySurfaceIsDrawnAtTheScreensResolution_data() { memorySurfacesAndFileAsAtRatioOne_data(); }
    void displaySurfaceIsDrawnAtTheScreensResolution()
    {
        QFETCH(int, input);
        draw(kInputs[input], m_files.path());
        paintWindow();
        for (const UnitRef& ref : kPanels) {
            const rt::DrawPanelUnit& panel = testing::panelOf(ref);
            const QImage& memory = panel.surface();
            const QImage display = deviceImage(panel.displaySurface());
            QCOMPARE(panel.displaySurface().devicePixelRatio(), m_ratio);
            QCOMPARE(display.size(), displaySize(QSize(180, 100), m_ratio));
            if (m_ratio == 2)
                QCOMPARE(display.size(), QSize(360, 200));
            // Not the memory surface blown up: the glyphs' edges are drawn at the finer pixels.
            const QRect ink = inkRect(memory);
            const int differing = differingPixels(display, blownUp(memory, display.size()));
            QVERIFY2(differing > ink.width() * ink.height() * m_ratio * m_ratio / 20,
                qPrintable(QStringLiteral("%1 pixels differ from the blown-up memory surface").arg(differing)));
            // The same drawing, at the same places: same background, the ink where the memory
            // surface has it, to within a logical pixel.
            QCOMPARE(display.pixel(0, 0), memory.pixel(0, 0));
            QCOMPARE(display.pixel(display.width() - 1, display.height() - 1), memory.pixel(179, 99));
            const QRect displayInk = inkRect(display);
            const QRectF logicalInk(displayInk.x() / m_ratio, displayInk.y() / m_ratio, displayInk.width() / m_ratio,
                displayInk.height() / m_ratio);
            for (const qreal d : { logicalInk.left() - ink.left(), logicalInk.top() - ink.top(),
                     logicalInk.right() - ink.right() - 1, logicalInk.bottom() - ink.bottom() - 1 })
                QVERIFY2(std::abs(d) <= 1.5, qPrintable(QStringLiteral("ink edge %1 pixels off").arg(d)));
        }
    }

    // The panels are drawn before the window first shows, so their display surfaces are made
    // from what they kept at the first paint; drawn again while shown, they are drawn on the
    // display surfaces at once. Both give the same pixels.
    void drawnWhileShownAsBeforeShowing()
    {
        const QImage first = testing::panelOf(kPanels[0]).displaySurface().copy();
        QVERIFY(!first.isNull());
        RenderSignatures();
        for (const UnitRef& ref : kPanels)
            QVERIFY(!testing::panelOf(ref).displaySurface().isNull());
        QCOMPARE(testing::panelOf(kPanels[0]).displaySurface(), first);
    }

    // On a screen of another ratio the display surface is made anew at that ratio, and back on
    // the first screen it is what it was.
    void displayFollowsTheScreen()
    {
        QScreen* far = otherScreen();
        QVERIFY(far);
        QScreen* near = mainWindow()->screen();
        const qreal farRatio = far->devicePixelRatio();
        QVERIFY(farRatio != m_ratio);
        WriteUnitProperty(kEnglishName, EditContent, Text("Lumen 江月"));
        RenderSignatures();
        const QImage before = testing::panelOf(kPanels[4]).displaySurface().copy();

        showOn(far);
        const rt::DrawPanelUnit& panel = testing::panelOf(kPanels[4]);
        QCOMPARE(panel.devicePixelRatioF(), farRatio);
        QCOMPARE(panel.displaySurface().devicePixelRatio(), farRatio);
        const QImage display = deviceImage(panel.displaySurface());
        QCOMPARE(display.size(), displaySize(QSize(180, 100), farRatio));
        QVERIFY(differingPixels(display, blownUp(panel.surface(), display.size())) > 200);

        showOn(near);
        QCOMPARE(panel.displaySurface(), before);
    }

    // Whatever makes a memory surface anew makes its display surface anew with it; what a panel
    // shows after each change equals what it shows when its display surface is made from nothing
    // at that point (on another screen and back).
    void displayKeepsInStep_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QSize>("area");
        QTest::newRow("background colour") << QStringLiteral("background") << QSize(180, 100);
        QTest::newRow("larger") << QStringLiteral("resize") << QSize(220, 130);
        QTest::newRow("smaller") << QStringLiteral("resize") << QSize(90, 40);
        QTest::newRow("border") << QStringLiteral("border") << QSize(176, 96);
        QTest::newRow("clear of a part") << QStringLiteral("clear") << QSize(180, 100);
        QTest::newRow("text after a resize") << QStringLiteral("resize and write") << QSize(200, 120);
    }
    void displayKeepsInStep()
    {
        QFETCH(QString, change);
        QFETCH(QSize, area);
        const UnitRef ref = kPanels[1];
        rt::DrawPanelUnit& panel = testing::panelOf(ref);
        const QImage before = deviceImage(panel.displaySurface());
        // Text written after a resize lies right of this column.
        const int textLeft = 150;
        if (change == QStringLiteral("background")) {
            WriteUnitProperty(ref, PanelBackColour, Colour(0x0000FF));
        } else if (change.startsWith(QStringLiteral("resize"))) {
            UnitMove(ref, Omitted, Omitted, area.width(), area.height());
            if (change.endsWith(QStringLiteral("write")))
                PanelWriteAt(ref, textLeft, 90, { "江月 Lumen" });
        } else if (change == QStringLiteral("border")) {
            // A sunken edge, two pixels wide.
            WriteUnitProperty(ref, rt::schema::DrawPanel::border.number, 1);
        } else {
            PanelClear(ref, 20, 10, 100, 30);
        }
        paintWindow();
        QCOMPARE(panel.surface().size(), area);
        const QImage display = deviceImage(panel.displaySurface());
        QCOMPARE(display.size(), displaySize(area, m_ratio));
        const QRgb background = panel.fillColour().rgb();
        if (change == QStringLiteral("background")) {
            QImage blank(display.size(), QImage::Format_RGB32);
            blank.fill(QColor(255, 0, 0));
            QCOMPARE(display, blank);
        } else if (change == QStringLiteral("clear")) {
            const QRect cleared(QPoint(20, 10) * m_ratio, QSize(100, 30) * m_ratio);
            QCOMPARE(display.copy(cleared), blownUp(panel.surface().copy(20, 10, 100, 30), cleared.size()));
            QCOMPARE(display.pixel(cleared.topLeft()), background);
            QCOMPARE(display.pixel(cleared.bottomRight()), background);
        } else {
            // What was shown is kept at the top-left corner, the rest is the background.
            QSize kept = display.size().boundedTo(before.size());
            if (change.endsWith(QStringLiteral("write")))
                kept.setWidth(int(textLeft * m_ratio));
            QCOMPARE(display.copy(QRect(QPoint(0, 0), kept)), before.copy(QRect(QPoint(0, 0), kept)));
            if (display.width() > before.width())
                QCOMPARE(display.pixel(display.width() - 1, 0), background);
        }
        const QImage current = panel.displaySurface().copy();
        QCOMPARE(remade(panel), current);
    }

    // A copy onto a shown panel shows there what it puts into the memory surface; a copy onto
    // a panel that is not shown is shown, once the panel is, from its memory surface.
    void copyShowsTheMemoryPixels_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("plain copy") << int(CopyPlain);
        QTest::newRow("exclusive or") << int(CopyXor);
        QTest::newRow("raster operation 0x00550009, the destination inverted") << 0x00550009;
    }
    void copyShowsTheMemoryPixels()
    {
        QFETCH(int, mode);
        const UnitRef to = kPanels[1];
        rt::DrawPanelUnit& panel = testing::panelOf(to);
        const QImage before = deviceImage(panel.displaySurface());
        const QRect copied(30, 20, 100, 60);
        PanelCopy(kPanels[0], 10, 25, copied.width(), copied.height(), to, copied.x(), copied.y(), mode);
        const QImage display = deviceImage(panel.displaySurface());
        const QRect device(copied.topLeft() * m_ratio, copied.size() * m_ratio);
        QCOMPARE(display.copy(device), blownUp(panel.surface().copy(copied), device.size()));
        // Outside the copied rectangle nothing changed.
        QImage outside = display;
        QImage outsideBefore = before;
        for (QImage* image : { &outside, &outsideBefore })
            QPainter(image).fillRect(device, Qt::magenta);
        QCOMPARE(outside, outsideBefore);
        const QImage current = panel.displaySurface().copy();
        QCOMPARE(remade(panel), current);

        // The canvas is never shown; shown all the same, it shows its memory surface.
        PanelCopy(kPanels[0], Omitted, Omitted, Omitted, Omitted, kCanvas, 3, 4, mode);
        rt::DrawPanelUnit& canvas = testing::panelOf(kCanvas);
        QVERIFY(canvas.displaySurface().isNull());
        UnitMove(kCanvas, 10, 10, Omitted, Omitted);
        WriteUnitProperty(kCanvas, PropVisible, true);
        testing::widgetOf(kCanvas)->raise();
        paintWindow();
        const QImage shown = deviceImage(canvas.displaySurface());
        QCOMPARE(shown, blownUp(canvas.surface(), displaySize(canvas.surface().size(), m_ratio)));
    }

private:
    // Each test begins with the main window shown on the screen of the lowest ratio and painted.
    void started() override
    {
        mainWindow()->windowHandle()->setScreen(plainScreen());
        QVERIFY(QTest::qWaitForWindowExposed(mainWindow()));
        paintWindow();
        m_ratio = testing::panelOf(kPanels[0]).devicePixelRatioF();
        QVERIFY(m_ratio > 1);
    }

    // The panel's display surface made from nothing: painted on the other screen, then back.
    QImage remade(const rt::DrawPanelUnit& panel)
    {
        QScreen* near = mainWindow()->screen();
        showOn(otherScreen());
        showOn(near);
        return panel.displaySurface();
    }

    QTemporaryDir m_references;
    QTemporaryDir m_files;
    qreal m_ratio = 1;
};

int main(int argc, char** argv)
{
    rt::prepareProcess();
    QApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], kReferenceOption) == 0)
        return drawReferences(QString::fromLocal8Bit(argv[2]));
    tst_HiDpi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hidpi.moc"
