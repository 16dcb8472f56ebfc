// Saving the picture: the Save As dialog, composing the panels, the bitmap file and writing it.

#include "test_support.h"

#include "app/handlers.h"
#include "app/ids.h"
#include "platform/drawing.h"
#include "platform/system.h"
#include "platform/units.h"
#include "runtime/core/runtime.h"
#include "runtime/seams.h"
#include "runtime/system/encoding.h"
#include "runtime/windows/form_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QPushButton>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <map>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testing::answerDialog;
using testing::pathOfBytes;
using testing::readFile;
using testing::unprivileged;
using testing::withFileSizeLimit;
using testing::writeFile;

const UnitRef kDialog = ids::mainUnit(ids::MainSaveDialog);
const UnitRef kCanvas = ids::mainUnit(ids::MainCanvas);
const UnitRef kPanels[]
    = { ids::mainUnit(ids::MainPanel1), ids::mainUnit(ids::MainPanel2), ids::mainUnit(ids::MainPanel3),
          ids::mainUnit(ids::MainPanel4), ids::mainUnit(ids::MainPanel5), ids::mainUnit(ids::MainPanel6) };
constexpr int PanelWidth = 180;
constexpr int PanelHeight = 100;

QByteArray toBytes(const ByteSet& set)
{
    return QByteArray(reinterpret_cast<const char*>(set.data()), qsizetype(set.size()));
}

std::uint32_t littleEndian(const QByteArray& bytes, int offset, int size)
{
    std::uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | std::uint8_t(bytes.at(offset + i));
    return v;
}

QRgb rgb(QRgb pixel)
{
    return pixel & 0x00FFFFFF;
}

// A pattern that differs from pixel to pixel and from panel to panel (by its blue channel).
void paintPattern(UnitRef panel, int seed)
{
    testing::panelOf(panel).paintSurface([seed](QImage& s) {
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x)
                s.setPixel(x, y, qRgb((x * 3 + seed * 40) & 0xFF, (y * 2 + seed * 20) & 0xFF, (seed * 37) & 0xFF));
    });
}

void fillPanel(UnitRef panel, QRgb colour, const QRect& rect = QRect())
{
    testing::panelOf(panel).paintSurface([&](QImage& s) {
        const QRect r = rect.isNull() ? s.rect() : rect;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                s.setPixel(x, y, colour | 0xFF000000u);
    });
}

QRgb pixelOf(UnitRef panel, int x, int y)
{
    return rgb(testing::panelOf(panel).surface().pixel(x, y));
}

Text dialogFileName()
{
    return ReadUnitProperty(kDialog, DialogFileName).text().value_or(Text());
}

void cancelDialog(const QString& path)
{
    rt::seams::fileDialog = [=](QFileDialog& dialog) {
        dialog.selectFile(path);
        QMetaObject::invokeMethod(&dialog, "reject", Qt::DirectConnection);
        return dialog.result();
    };
}

// What the configured dialog looked like when it would have been shown.
struct DialogSeen {
    QStringList nameFilters;
    QStringList shownFilters;
    QString selectedFilter;
    QStringList appliedPatterns;
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    bool confirmOverwrite = false;
    QString defaultSuffix;
    QString title;
    QString directory;
    QString initialFile;
    QWidget* parent = nullptr;
    Qt::WindowModality modality = Qt::NonModal;
};

DialogSeen inspectDialog()
{
    DialogSeen seen;
    rt::seams::fileDialog = [&](QFileDialog& d) {
        seen.nameFilters = d.nameFilters();
        if (auto* combo = d.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
            for (int i = 0; i < combo->count(); ++i)
                seen.shownFilters << combo->itemText(i);
        seen.selectedFilter = d.selectedNameFilter();
        if (auto* model = d.findChild<QFileSystemModel*>())
            seen.appliedPatterns = model->nameFilters();
        seen.acceptMode = d.acceptMode();
        seen.fileMode = d.fileMode();
        seen.confirmOverwrite = !d.testOption(QFileDialog::DontConfirmOverwrite);
        seen.defaultSuffix = d.defaultSuffix();
        seen.title = d.windowTitle();
        seen.directory = d.directory().absolutePath();
        seen.initialFile = d.selectedFiles().value(0);
        seen.parent = d.parentWidget();
        seen.modality = d.windowModality();
        return int(QDialog::Rejected);
    };
    const bool accepted = DialogOpen(kDialog);
    Q_ASSERT(!accepted);
    return seen;
}

using Settings = std::map<int, QVariant>;

void applySettings(const Settings& settings)
{
    for (const auto& [number, value] : settings) {
        if (value.typeId() == QMetaType::QString)
            WriteUnitProperty(kDialog, number, rt::fromQt(value.toString()));
        else if (value.typeId() == QMetaType::Bool)
            WriteUnitProperty(kDialog, number, value.toBool());
        else
            WriteUnitProperty(kDialog, number, value.toInt());
    }
}

} // namespace

Q_DECLARE_METATYPE(Settings)
Q_DECLARE_METATYPE(std::optional<int>)

class tst_Save : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        testing::startProgram();
    }
    void cleanup()
    {
        testing::stopProgram();
        QDir::setCurrent(QCoreApplication::applicationDirPath());
        // No message, dialog or prompt is left behind.
        testing::verifyNoWindowLeft();
    }

    // The file ------------------------------------------------------------------------------

    void savedFileLayout()
    {
        for (int i = 0; i < 6; ++i)
            paintPattern(kPanels[i], i + 1);
        const QString path = m_dir.filePath(QStringLiteral("layout.bmp"));
        answerDialog(path);
        qobject_cast<QPushButton*>(testing::widgetOf(ids::mainUnit(ids::MainSave)))->click();

        const QByteArray file = readFile(path);
        QCOMPARE(file.size(), 324054);
        QCOMPARE(file.left(2), QByteArray("BM"));
        struct Field {
            const char* name;
            int offset, size;
            std::uint32_t value;
        };
        const Field fields[] = {
            { "file size", 2, 4, 324054 },
            { "reserved 1", 6, 2, 0 },
            { "reserved 2", 8, 2, 0 },
            { "pixel offset", 10, 4, 54 },
            { "header size", 14, 4, 40 },
            { "width", 18, 4, 360 },
            { "height", 22, 4, 300 },
            { "planes", 26, 2, 1 },
            { "bits per pixel", 28, 2, 24 },
            { "compression", 30, 4, 0 },
            { "image size", 34, 4, 324000 },
            { "x resolution", 38, 4, 0 },
            { "y resolution", 42, 4, 0 },
            { "colours used", 46, 4, 0 },
            { "important colours", 50, 4, 0 },
        };
        for (const Field& f : fields)
            QVERIFY2(littleEndian(file, f.offset, f.size) == f.value, f.name);

        // The first stored row is the picture's bottom row: 画板5's, then 画板6's, blue first.
        for (int x = 0; x < 360; ++x) {
            const QRgb expected = pixelOf(kPanels[x < PanelWidth ? 4 : 5], x % PanelWidth, PanelHeight - 1);
            const char* p = file.constData() + 54 + 3 * x;
            QCOMPARE(qRgb(std::uint8_t(p[2]), std::uint8_t(p[1]), std::uint8_t(p[0])) & 0xFFFFFF, expected);
        }

        const QImage picture = QImage::fromData(file, "BMP");
        QCOMPARE(picture.size(), QSize(360, 300));
        QCOMPARE(rgb(picture.pixel(0, 0)), pixelOf(kPanels[0], 0, 0));
        QCOMPARE(rgb(picture.pixel(180, 0)), pixelOf(kPanels[1], 0, 0));
        QCOMPARE(rgb(picture.pixel(0, 100)), pixelOf(kPanels[2], 0, 0));
        QCOMPARE(rgb(picture.pixel(180, 200)), pixelOf(kPanels[5], 0, 0));
        // Two columns, three rows: every pixel comes from its panel, nothing from the canvas.
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 360; ++x)
                if (rgb(picture.pixel(x, y))
                    != pixelOf(kPanels[(y / PanelHeight) * 2 + x / PanelWidth], x % PanelWidth, y % PanelHeight))
                    QFAIL(qPrintable(QStringLiteral("picture pixel (%1, %2) is not its panel's").arg(x).arg(y)));
    }

    void rowsArePaddedToTheStride()
    {
        const UnitRef panel = kPanels[0];
        paintPattern(panel, 3);
        const QImage before = testing::panelOf(panel).surface().copy(0, 0, 7, 3);
        UnitMove(panel, Omitted, Omitted, 7, 3);
        const std::optional<ByteSet> picture = PanelGetPicture(panel);
        QVERIFY(picture);
        const QByteArray file = toBytes(*picture);
        // ((24 * 7 + 31) div 32) * 4 = 24 bytes a row: 21 of pixels and 3 of filler.
        QCOMPARE(file.size(), 54 + 24 * 3);
        QCOMPARE(littleEndian(file, 2, 4), 54u + 72u);
        QCOMPARE(littleEndian(file, 34, 4), 72u);
        QCOMPARE(littleEndian(file, 18, 4), 7u);
        QCOMPARE(littleEndian(file, 22, 4), 3u);
        for (int row = 0; row < 3; ++row) {
            const char* p = file.constData() + 54 + 24 * row;
            for (int x = 0; x < 7; ++x)
                QCOMPARE(
                    qRgb(std::uint8_t(p[3 * x + 2]), std::uint8_t(p[3 * x + 1]), std::uint8_t(p[3 * x])) & 0xFFFFFF,
                    rgb(before.pixel(x, 2 - row)));
            QCOMPARE(QByteArray(p + 21, 3), QByteArray(3, '\0'));
        }
    }

    // Moving and resizing a panel ------------------------------------------------------------

    void resizingKeepsTheTopLeftContents()
    {
        const UnitRef panel = kPanels[1];
        paintPattern(panel, 2);
        const QImage before = testing::panelOf(panel).surface();
        UnitMove(panel, Omitted, Omitted, 7, 3);
        UnitMove(panel, Omitted, Omitted, 12, 5);
        const QImage after = testing::panelOf(panel).surface();
        QCOMPARE(after.size(), QSize(12, 5));
        const QRgb fill = rgb(testing::panelOf(panel).fillColour().rgb());
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 12; ++x)
                QCOMPARE(rgb(after.pixel(x, y)), x < 7 && y < 3 ? rgb(before.pixel(x, y)) : fill);
    }

    void moveKeepsWhatItIsNotGiven_data()
    {
        QTest::addColumn<std::optional<int>>("left");
        QTest::addColumn<std::optional<int>>("top");
        QTest::addColumn<std::optional<int>>("width");
        QTest::addColumn<std::optional<int>>("height");
        QTest::addColumn<QRect>("expected");
        QTest::addColumn<bool>("newSurface");
        const QRect t(224, 64, 180, 100); // 画板2's place in the template
        QTest::newRow("nothing given") << Arg<int>() << Arg<int>() << Arg<int>() << Arg<int>() << t << false;
        QTest::newRow("sizes of -1") << Arg<int>() << Arg<int>() << Arg<int>(-1) << Arg<int>(-1) << t << false;
        QTest::newRow("same rectangle") << Arg<int>(224) << Arg<int>(64) << Arg<int>(180) << Arg<int>(100) << t
                                        << false;
        QTest::newRow("moved only") << Arg<int>(10) << Arg<int>(20) << Arg<int>() << Arg<int>()
                                    << QRect(10, 20, 180, 100) << false;
        QTest::newRow("width only") << Arg<int>() << Arg<int>() << Arg<int>(50) << Arg<int>(-1)
                                    << QRect(224, 64, 50, 100) << true;
    }
    void moveKeepsWhatItIsNotGiven()
    {
        QFETCH(std::optional<int>, left);
        QFETCH(std::optional<int>, top);
        QFETCH(std::optional<int>, width);
        QFETCH(std::optional<int>, height);
        QFETCH(QRect, expected);
        QFETCH(bool, newSurface);
        const UnitRef panel = kPanels[1];
        const qint64 surfaceKey = testing::panelOf(panel).surface().cacheKey();
        UnitMove(panel, left, top, width, height);
        QCOMPARE(testing::widgetOf(panel)->geometry(), expected);
        QCOMPARE(testing::panelOf(panel).surface().cacheKey() != surfaceKey, newSurface);
    }

    // Behaviour of the save -----------------------------------------------------------------

    void cancelChangesNothing()
    {
        const QString first = m_dir.filePath(QStringLiteral("first.bmp"));
        answerDialog(first);
        SaveSignatureImage();
        const QSize canvasSize = testing::widgetOf(kCanvas)->size();
        QCOMPARE(canvasSize, QSize(360, 300));

        // A cancel before any save leaves the canvas at its template size and the name empty.
        testing::stopProgram();
        testing::startProgram();
        const QString other = m_dir.filePath(QStringLiteral("cancelled.bmp"));
        cancelDialog(other);
        SaveSignatureImage();
        QVERIFY(!QFile::exists(other));
        QCOMPARE(testing::widgetOf(kCanvas)->size(), QSize(56, 32));
        QCOMPARE(dialogFileName(), Text());

        // After a save, a cancel keeps the first path.
        answerDialog(first);
        SaveSignatureImage();
        cancelDialog(other);
        SaveSignatureImage();
        QVERIFY(!QFile::exists(other));
        QCOMPARE(dialogFileName(), rt::fromQt(first));
    }

    void twoSavesWriteIdenticalFiles()
    {
        const QString a = m_dir.filePath(QStringLiteral("a.bmp"));
        const QString b = m_dir.filePath(QStringLiteral("b.bmp"));
        answerDialog(a);
        SaveSignatureImage();
        // Whatever the first save left on the canvas is covered by the second.
        fillPanel(kCanvas, qRgb(255, 0, 0));
        answerDialog(b);
        SaveSignatureImage();
        QCOMPARE(readFile(a).size(), 324054);
        QCOMPARE(readFile(b), readFile(a));
    }

    void nameTypedAfterPreviewIsNotSaved()
    {
        const QString a = m_dir.filePath(QStringLiteral("a.bmp"));
        const QString b = m_dir.filePath(QStringLiteral("b.bmp"));
        const QString c = m_dir.filePath(QStringLiteral("c.bmp"));
        answerDialog(a);
        SaveSignatureImage();
        WriteUnitProperty(ids::mainUnit(ids::MainChineseName), EditContent, "张三丰");
        answerDialog(b);
        SaveSignatureImage();
        QCOMPARE(readFile(b), readFile(a));
        qobject_cast<QPushButton*>(testing::widgetOf(ids::mainUnit(ids::MainPreview)))->click();
        answerDialog(c);
        SaveSignatureImage();
        QCOMPARE(readFile(c).size(), 324054);
        QVERIFY(readFile(c) != readFile(a));
    }

    void secondSaveOffersTheFirstPath()
    {
        const QString first = m_dir.filePath(QStringLiteral("first.bmp"));
        answerDialog(first);
        SaveSignatureImage();
        QCOMPARE(dialogFileName(), rt::fromQt(first));
        const DialogSeen seen = inspectDialog();
        QCOMPARE(seen.initialFile, first);
        QCOMPARE(seen.directory, m_dir.path());
    }

    void typedNameGetsTheDefaultExtension_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        QTest::newRow("no extension") << "sig"
                                      << "sig.bmp";
        QTest::newRow("another extension") << "sig.png"
                                           << "sig.png";
    }
    void typedNameGetsTheDefaultExtension()
    {
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        answerDialog(m_dir.filePath(typed));
        SaveSignatureImage();
        QCOMPARE(dialogFileName(), rt::fromQt(m_dir.filePath(saved)));
        QCOMPARE(readFile(m_dir.filePath(saved)).left(2), QByteArray("BM"));
    }

    void failedSaveKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("readOnlyFolder");
        QTest::newRow("folder without the right to write") << true;
        QTest::newRow("write stopped part way") << false;
    }
    void failedSaveKeepsTheOldFile()
    {
        QFETCH(bool, readOnlyFolder);
        const QString folder = m_dir.filePath(QStringLiteral("target"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/old.bmp");
        QVERIFY(writeFile(path, "old contents"));
        QStringList prompts;
        answerDialog(path, QMessageBox::Yes, &prompts);
        if (readOnlyFolder) {
            // The file itself may be written by anyone, the folder by nobody: replacing the file
            // needs a new file in the folder, and writing into the old one in place is not allowed.
            // The group bits matter too: the file-system group id stays root's.
            QVERIFY(chmod(qPrintable(path), 0666) == 0);
            QVERIFY(chmod(qPrintable(m_dir.path()), 0755) == 0);
            QVERIFY(chmod(qPrintable(folder), 0555) == 0);
            unprivileged([] { SaveSignatureImage(); });
            QVERIFY(chmod(qPrintable(folder), 0755) == 0);
        } else {
            withFileSizeLimit(4096, [] { SaveSignatureImage(); });
        }
        QCOMPARE(prompts.size(), 1); // the overwrite prompt, answered Yes
        QVERIFY(prompts.first().contains(QStringLiteral("already exists")));
        QCOMPARE(dialogFileName(), rt::fromQt(path));
        QCOMPARE(readFile(path), QByteArray("old contents"));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("old.bmp") });
        // The same save goes through once the obstacle is gone.
        SaveSignatureImage();
        QCOMPARE(readFile(path).size(), 324054);
    }

    void missingPictureWritesNothing()
    {
        const QString existing = m_dir.filePath(QStringLiteral("existing.bmp"));
        QVERIFY(writeFile(existing, "old contents"));
        const QString fresh = m_dir.filePath(QStringLiteral("fresh.bmp"));
        // A canvas far too large to allocate has no surface, and so no picture.
        UnitMove(kPanels[0], Omitted, Omitted, 16777215, 16777215);
        answerDialog(existing);
        SaveSignatureImage();
        QVERIFY(!PanelGetPicture(kCanvas));
        QCOMPARE(readFile(existing), QByteArray("old contents"));
        answerDialog(fresh);
        SaveSignatureImage();
        QVERIFY(!QFile::exists(fresh));
    }

    // Writing files ------------------------------------------------------------------------

    void writeToFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<QByteArray>>("sets");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("byte sets in order")
            << "f.bin" << QList<QByteArray> { "ab", "", "cde" } << true << QByteArray("abcde");
        QTest::newRow("no bytes at all") << "f.bin" << QList<QByteArray> { "" } << true << QByteArray("");
        QTest::newRow("parent is a regular file")
            << "plain/f.bin" << QList<QByteArray> { "ab" } << false << QByteArray();
        QTest::newRow("a folder") << "folder" << QList<QByteArray> { "ab" } << false << QByteArray();
    }
    void writeToFile()
    {
        QFETCH(QString, name);
        QFETCH(QList<QByteArray>, sets);
        QFETCH(bool, result);
        QFETCH(QByteArray, contents);
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(QStringLiteral("plain")), "plain"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("f.bin")), "old contents that are longer"));
        std::vector<ByteSet> byteSets;
        for (const QByteArray& s : sets)
            byteSets.emplace_back(s.begin(), s.end());
        const Text path = rt::fromQt(dir.filePath(name));
        bool ok = false;
        if (byteSets.size() == 1)
            ok = WriteToFile(path, { byteSets[0] });
        else
            ok = WriteToFile(path, { byteSets[0], byteSets[1], byteSets[2] });
        QCOMPARE(ok, result);
        if (result)
            QCOMPARE(readFile(dir.filePath(name)), contents);
        QCOMPARE(readFile(dir.filePath(QStringLiteral("plain"))), QByteArray("plain"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 3);
    }

    void emptyPathTouchesNothing()
    {
        QDir::setCurrent(m_dir.path());
        const QStringList before = QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        QVERIFY(!WriteToFile(Text(), { ByteSet { 1, 2, 3 } }));
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    }

    // Remainder ------------------------------------------------------------------------------

    void remainder_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<QList<double>>("divisors");
        QTest::addColumn<double>("expected");
        QTest::newRow("7, 2") << 7.0 << QList<double> { 2 } << 1.0;
        QTest::newRow("-7, 2") << -7.0 << QList<double> { 2 } << -1.0;
        QTest::newRow("7, -2") << 7.0 << QList<double> { -2 } << 1.0;
        QTest::newRow("-7, -2") << -7.0 << QList<double> { -2 } << -1.0;
        QTest::newRow("5.5, 2") << 5.5 << QList<double> { 2 } << 1.5;
        QTest::newRow("even") << 6.0 << QList<double> { 2 } << 0.0;
        QTest::newRow("17, 5, 1.5") << 17.0 << QList<double> { 5, 1.5 } << 0.5;
        QTest::newRow("-17, 5, -1.5") << -17.0 << QList<double> { 5, -1.5 } << -0.5;
        QTest::newRow("no divisor") << 4.25 << QList<double> {} << 4.25;
    }
    void remainder()
    {
        QFETCH(double, a);
        QFETCH(QList<double>, divisors);
        QFETCH(double, expected);
        double r = 0;
        switch (divisors.size()) {
        case 0:
            r = Remainder(a, {});
            break;
        case 1:
            r = Remainder(a, { divisors[0] });
            break;
        default:
            r = Remainder(a, { divisors[0], divisors[1] });
        }
        QCOMPARE(r, expected);
    }

    void remainderByZeroIsFatal()
    {
        testing::captureFatalErrors();
        try {
            Remainder(7, { 2, 0 });
            QFAIL("the division by zero went on");
        } catch (const testing::FatalExit& exit) {
            QCOMPARE(exit.code, -1);
            QVERIFY2(exit.text.contains(QStringLiteral("错误信息：不能求余数于零")), qPrintable(exit.text));
        }
    }

    // Copying between panels -----------------------------------------------------------------

    void copyModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QRgb>("expected");
        // Source 0xCCAA0F onto destination 0xF05533, with the white brush.
        QTest::newRow("1 copy") << 1 << QRgb(0xCCAA0F);
        QTest::newRow("2 inverted source") << 2 << QRgb(0x3355F0);
        QTest::newRow("3 exclusive or") << 3 << QRgb(0x3CFF3C);
        QTest::newRow("4 or") << 4 << QRgb(0xFCFF3F);
        QTest::newRow("5 and") << 5 << QRgb(0xC00003);
        QTest::newRow("raw SRCCOPY") << 0x00CC0020 << QRgb(0xCCAA0F);
        QTest::newRow("raw MERGEPAINT, not S or D") << 0x00BB0226 << QRgb(0xF355F3);
        QTest::newRow("raw SRCERASE, S and not D") << 0x00440328 << QRgb(0x0CAA0C);
        QTest::newRow("raw PATINVERT, brush xor D") << 0x005A0049 << QRgb(0x0FAACC);
    }
    void copyModes()
    {
        QFETCH(int, mode);
        QFETCH(QRgb, expected);
        const UnitRef source = kPanels[0];
        const UnitRef dest = kPanels[1];
        fillPanel(source, 0x123456);
        fillPanel(source, 0xCCAA0F, QRect(1, 1, 3, 2));
        fillPanel(dest, 0xF05533);
        PanelCopy(source, 1, 1, 3, 2, dest, 4, 5, mode);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                QCOMPARE(pixelOf(dest, x, y), QRect(4, 5, 3, 2).contains(x, y) ? expected : QRgb(0xF05533));
    }

    void copyLimits_data()
    {
        QTest::addColumn<int>("sourceLeft");
        QTest::addColumn<int>("sourceTop");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("destLeft");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QRect>("changed");
        const int invert = 0x005A0049; // reads no source pixel, so only the rules limit it
        QTest::newRow("zero width") << 0 << 0 << 0 << 5 << 0 << 1 << QRect();
        QTest::newRow("negative height") << 0 << 0 << 5 << -5 << 0 << 1 << QRect();
        QTest::newRow("right of the area") << 181 << 0 << 5 << 5 << 0 << invert << QRect();
        QTest::newRow("touching the right edge") << 180 << 0 << 5 << 5 << 0 << invert << QRect(0, 0, 5, 5);
        QTest::newRow("left of the area") << -6 << 0 << 5 << 5 << 0 << invert << QRect();
        QTest::newRow("touching the left edge") << -5 << 0 << 5 << 5 << 0 << invert << QRect(0, 0, 5, 5);
        QTest::newRow("below the area") << 0 << 101 << 5 << 5 << 0 << invert << QRect();
        QTest::newRow("touching the bottom edge") << 0 << 100 << 5 << 5 << 0 << invert << QRect(0, 0, 5, 5);
        QTest::newRow("copy clipped to the source") << 177 << 0 << 5 << 5 << 0 << 1 << QRect(0, 0, 3, 5);
        QTest::newRow("copy clipped to the destination") << 0 << 0 << 5 << 5 << 177 << 1 << QRect(177, 0, 3, 5);
    }
    void copyLimits()
    {
        QFETCH(int, sourceLeft);
        QFETCH(int, sourceTop);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, destLeft);
        QFETCH(int, mode);
        QFETCH(QRect, changed);
        const UnitRef source = kPanels[0];
        const UnitRef dest = kPanels[1];
        fillPanel(source, 0xCCAA0F);
        fillPanel(dest, 0xF05533);
        PanelCopy(source, sourceLeft, sourceTop, width, height, dest, destLeft, 0, mode);
        const QRgb after = mode == 1 ? QRgb(0xCCAA0F) : QRgb(0x0FAACC);
        const QImage surface = testing::panelOf(dest).surface();
        for (int y = 0; y < surface.height(); ++y)
            for (int x = 0; x < surface.width(); ++x)
                if (rgb(surface.pixel(x, y)) != (changed.contains(x, y) ? after : QRgb(0xF05533)))
                    QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is wrong").arg(x).arg(y)));
    }

    void copyDefaults()
    {
        // Everything omitted but the source and destination: the whole panel at (0, 0), copied.
        paintPattern(kPanels[2], 3);
        fillPanel(kPanels[3], 0x000000);
        PanelCopy(kPanels[2], Omitted, Omitted, Omitted, Omitted, kPanels[3]);
        QCOMPARE(testing::panelOf(kPanels[3]).surface(), testing::panelOf(kPanels[2]).surface());
        // An overlapping copy within one panel reads the pixels as they were before it.
        const QImage before = testing::panelOf(kPanels[2]).surface();
        PanelCopy(kPanels[2], 0, 0, 20, 1, Omitted, 1, 0);
        for (int x = 1; x <= 20; ++x)
            QCOMPARE(pixelOf(kPanels[2], x, 0), rgb(before.pixel(x - 1, 0)));
    }

    // The picture ------------------------------------------------------------------------------

    void pictureSizes_data()
    {
        QTest::addColumn<QSize>("panelSize");
        QTest::addColumn<std::optional<int>>("width");
        QTest::addColumn<std::optional<int>>("height");
        QTest::addColumn<QSize>("expected"); // an empty size: no picture
        const QSize p(PanelWidth, PanelHeight);
        QTest::newRow("omitted") << p << Arg<int>() << Arg<int>() << p;
        QTest::newRow("0") << p << Arg<int>(0) << Arg<int>(0) << p;
        QTest::newRow("-50 percent") << p << Arg<int>(-50) << Arg<int>(-50) << QSize(90, 50);
        QTest::newRow("-5 is held at 10 percent") << p << Arg<int>(-5) << Arg<int>(-5) << QSize(18, 10);
        QTest::newRow("-33 rounds to nearest") << p << Arg<int>(-33) << Arg<int>(-25) << QSize(59, 25);
        QTest::newRow("-150 percent") << p << Arg<int>(-150) << Arg<int>() << QSize(270, 100);
        QTest::newRow("stretched") << p << Arg<int>(360) << Arg<int>(50) << QSize(360, 50);
        QTest::newRow("10 percent of 4 is nothing") << QSize(4, 4) << Arg<int>(-10) << Arg<int>() << QSize();
        QTest::newRow("too large for the file") << p << Arg<int>(30000) << Arg<int>(30000) << QSize();
    }
    void pictureSizes()
    {
        QFETCH(QSize, panelSize);
        QFETCH(std::optional<int>, width);
        QFETCH(std::optional<int>, height);
        QFETCH(QSize, expected);
        const UnitRef panel = kPanels[0];
        UnitMove(panel, Omitted, Omitted, panelSize.width(), panelSize.height());
        // Left half red, right half blue, so that a stretch shows.
        fillPanel(panel, 0xFF0000);
        fillPanel(panel, 0x0000FF,
            QRect(panelSize.width() / 2, 0, panelSize.width() - panelSize.width() / 2, panelSize.height()));
        const std::optional<ByteSet> picture = PanelGetPicture(panel, width, height);
        QCOMPARE(picture.has_value(), !expected.isEmpty());
        if (!picture)
            return;
        const QByteArray file = toBytes(*picture);
        const std::uint32_t stride = (24 * expected.width() + 31) / 32 * 4;
        QCOMPARE(file.size(), qsizetype(54 + stride * expected.height()));
        const QImage image = QImage::fromData(file, "BMP");
        QCOMPARE(image.size(), expected);
        QCOMPARE(rgb(image.pixel(0, 0)), QRgb(0xFF0000));
        QCOMPARE(rgb(image.pixel(expected.width() - 1, expected.height() - 1)), QRgb(0x0000FF));
    }

    // The dialog -----------------------------------------------------------------------------

    void filterList_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("nameFilters");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QStringList>("patterns"); // those of the selected pair
        QTest::newRow("the window's filter")
            << "位图文件(*.bmp)|*.bmp" << 0 << QStringList { "位图文件(*.bmp)" }
            << QStringList { "位图文件(*.bmp) (*.bmp)" } << 0 << QStringList { "*.bmp" };
        QTest::newRow("trailing white space")
            << "A|*.a|B|*.b \t\r\n"
            << 0 << QStringList { "A", "B" } << QStringList { "A (*.a)", "B (*.b)" } << 0 << QStringList { "*.a" };
        QTest::newRow("ends with ||") << "A|*.a|B|*.b||" << 0 << QStringList { "A", "B" }
                                      << QStringList { "A (*.a)", "B (*.b)" } << 0 << QStringList { "*.a" };
        QTest::newRow("|| ends the list")
            << "A|*.a||B|*.b" << 0 << QStringList { "A" } << QStringList { "A (*.a)" } << 0 << QStringList { "*.a" };
        QTest::newRow("one trailing bar")
            << "A|*.a|" << 0 << QStringList { "A" } << QStringList { "A (*.a)" } << 0 << QStringList { "*.a" };
        // 億 is 0x83 0x7C in code page 936: its second byte is a bar there, but not in our texts.
        QTest::newRow("second byte 0x7C") << "億图|*.yi|B|*.b" << 0 << QStringList { "億图", "B" }
                                          << QStringList { "億图 (*.yi)", "B (*.b)" } << 0 << QStringList { "*.yi" };
        QTest::newRow("patterns joined by ;")
            << "图片|*.bmp;*.dib" << 0 << QStringList { "图片" } << QStringList { "图片 (*.bmp *.dib)" } << 0
            << QStringList { "*.bmp", "*.dib" };
        QTest::newRow("index 1") << "A|*.a|B|*.b" << 1 << QStringList { "A", "B" }
                                 << QStringList { "A (*.a)", "B (*.b)" } << 1 << QStringList { "*.b" };
        QTest::newRow("negative index") << "A|*.a|B|*.b" << -3 << QStringList { "A", "B" }
                                        << QStringList { "A (*.a)", "B (*.b)" } << 0 << QStringList { "*.a" };
    }
    void filterList()
    {
        QFETCH(QString, filter);
        QFETCH(int, index);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, nameFilters);
        QFETCH(int, selected);
        QFETCH(QStringList, patterns);
        QCOMPARE(QByteArray(QStringEncoder("GBK").encode(QStringLiteral("億"))), QByteArray("\x83\x7C"));
        applySettings({ { DialogFilter, filter }, { DialogFilterIndex, index } });
        const DialogSeen seen = inspectDialog();
        QCOMPARE(seen.shownFilters, shown);
        QCOMPARE(seen.nameFilters, nameFilters);
        QCOMPARE(seen.selectedFilter, shown.at(selected));
        QCOMPARE(seen.appliedPatterns, patterns);
    }

    void emptyFilterGivesNoList()
    {
        applySettings({ { DialogFilter, QString(" ") } });
        const QStringList qtDefault = QFileDialog().nameFilters();
        QCOMPARE(inspectDialog().nameFilters, qtDefault);
    }

    void dialogSettings_data()
    {
        QTest::addColumn<Settings>("settings");
        QTest::addColumn<int>("acceptMode");
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<bool>("confirmOverwrite");
        QTest::newRow("the window's Save As")
            << Settings {} << int(QFileDialog::AcceptSave) << int(QFileDialog::AnyFile) << true;
        QTest::newRow("no overwrite prompt")
            << Settings { { 17, false } } << int(QFileDialog::AcceptSave) << int(QFileDialog::AnyFile) << false;
        QTest::newRow("Open, file must exist")
            << Settings { { DialogType, 0 } } << int(QFileDialog::AcceptOpen) << int(QFileDialog::ExistingFile) << true;
        QTest::newRow("Open, any file") << Settings { { DialogType, 0 }, { 16, false } } << int(QFileDialog::AcceptOpen)
                                        << int(QFileDialog::AnyFile) << true;
    }
    void dialogSettings()
    {
        QFETCH(Settings, settings);
        QFETCH(int, acceptMode);
        QFETCH(int, fileMode);
        QFETCH(bool, confirmOverwrite);
        applySettings(settings);
        const DialogSeen seen = inspectDialog();
        QCOMPARE(int(seen.acceptMode), acceptMode);
        QCOMPARE(int(seen.fileMode), fileMode);
        QCOMPARE(seen.confirmOverwrite, confirmOverwrite);
        QCOMPARE(seen.defaultSuffix, QStringLiteral("bmp"));
        QCOMPARE(
            seen.parent, static_cast<QWidget*>(rt::Runtime::instance().findLoaded(ids::MainWindow)->window.data()));
        QCOMPARE(seen.modality, Qt::WindowModal);
    }

    void titleFolderAndName()
    {
        const QString defaultTitle = inspectDialog().title;
        applySettings({ { DialogTitle, QString("选择文件") }, { DialogInitialFolder, m_dir.path() } });
        DialogSeen seen = inspectDialog();
        QVERIFY(defaultTitle != seen.title);
        QCOMPARE(seen.title, QStringLiteral("选择文件"));
        QCOMPARE(seen.directory, m_dir.path());
        // The initial name is cut to 259 bytes, whole characters only: a two-byte character
        // that would reach byte 260 is dropped.
        QString name = m_dir.path() + QStringLiteral("/");
        while (rt::cp936ByteCount(name) < 258)
            name += QLatin1Char('x');
        applySettings({ { DialogFileName, QString(name + QStringLiteral("签名")) } });
        seen = inspectDialog();
        QCOMPARE(seen.initialFile, name + QStringLiteral(".bmp"));
    }

    void confirmationChecks_data()
    {
        QTest::addColumn<Settings>("settings");
        QTest::addColumn<QString>("name"); // relative to the temporary folder
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("prompts");
        QTest::addColumn<bool>("accepted");
        const int yes = QMessageBox::Yes, no = QMessageBox::No;
        QTest::newRow("missing folder refused") << Settings {} << "missing/a.bmp" << yes << 1 << false;
        QTest::newRow("missing folder without path must exist")
            << Settings { { 18, false } } << "missing/a.bmp" << yes << 0 << true;
        QTest::newRow("new file although file must exist") << Settings {} << "new.bmp" << yes << 0 << true;
        QTest::newRow("create prompt, yes") << Settings { { 15, true } } << "new.bmp" << yes << 1 << true;
        QTest::newRow("create prompt, no") << Settings { { 15, true } } << "new.bmp" << no << 1 << false;
        QTest::newRow("overwrite, yes") << Settings {} << "existing.bmp" << yes << 1 << true;
        QTest::newRow("overwrite, no") << Settings {} << "existing.bmp" << no << 1 << false;
        QTest::newRow("overwrite prompt off") << Settings { { 17, false } } << "existing.bmp" << no << 0 << true;
    }
    void confirmationChecks()
    {
        QFETCH(Settings, settings);
        QFETCH(QString, name);
        QFETCH(int, answer);
        QFETCH(int, prompts);
        QFETCH(bool, accepted);
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("existing.bmp")), "x"));
        QFile::remove(m_dir.filePath(QStringLiteral("new.bmp")));
        applySettings(settings);
        QStringList seen;
        answerDialog(m_dir.filePath(name), QMessageBox::StandardButton(answer), &seen);
        QCOMPARE(DialogOpen(kDialog), accepted);
        QCOMPARE(seen.size(), prompts);
        QCOMPARE(dialogFileName(), accepted ? rt::fromQt(m_dir.filePath(name)) : Text());
    }

    void currentFolderFollowsTheChoice_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::newRow("changed") << false;
        QTest::newRow("kept") << true;
    }
    void currentFolderFollowsTheChoice()
    {
        QFETCH(bool, keep);
        const QString before = QDir::currentPath();
        QVERIFY(before != m_dir.path());
        applySettings({ { 19, keep } });
        answerDialog(m_dir.filePath(QStringLiteral("a.bmp")));
        QVERIFY(DialogOpen(kDialog));
        QCOMPARE(QDir::currentPath(), keep ? before : m_dir.path());
    }

    void pathLength_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("259 bytes") << 259 << true;
        QTest::newRow("260 bytes") << 260 << false;
    }
    void pathLength()
    {
        QFETCH(int, bytes);
        QFETCH(bool, accepted);
        const QString path = pathOfBytes(m_dir.path(), bytes);
        QCOMPARE(rt::cp936ByteCount(path), bytes);
        answerDialog(path);
        QCOMPARE(DialogOpen(kDialog), accepted);
        QCOMPARE(dialogFileName(), accepted ? rt::fromQt(path) : Text());
    }

private:
    QTemporaryDir m_dir;
};

MOJI_TEST_MAIN(tst_Save)
#include "tst_save.moc"
