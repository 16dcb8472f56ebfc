// Saving the picture: the Save As dialog, composing the panels, the bitmap file and writing it, and
// whatever stands in the way of a save.

#include "test_support.h"

#include "app/handlers.h"
#include "ids.h"
#include "platform/drawing.h"
#include "platform/system.h"
#include "platform/units.h"
#include "runtime/core/runtime.h"
#include "runtime/seams.h"
#include "runtime/system/encoding.h"
#include "runtime/templates/unit_schema.h"
#include "runtime/windows/form_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <map>
#include <new>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Blocks of at least a given size that operator new hands out on the user-interface thread while
// counting is on: how a test sees a copy of the picture made on its way to the file.
struct BlockCount {
    // Only this flag is atomic; atLeast, count and last are plain fields. So reset belongs before
    // counting is switched on, and the results are read after it is switched off again.
    std::atomic<bool> counting { false };
    std::size_t atLeast = 0;
    int count = 0;
    // Address of the latest block that was counted. It is never followed, only compared as a
    // number with the buffer addresses that strace prints, so it does not matter whether the block
    // has been freed by then.
    const void* last = nullptr;

    // Leaves the counting flag alone: the caller sets the threshold first and switches counting on
    // later, at the moment from which blocks matter.
    void reset(std::size_t size)
    {
        atLeast = size;
        count = 0;
        last = nullptr;
    }
};
BlockCount pictureBlocks;

// Runs inside an allocation, so it must not allocate itself: no strings, no containers, no
// logging. It only compares a size and stores two plain values.
void observeBlock(std::size_t size, const void* block)
{
    // Relaxed order is enough because the flag publishes no other data between threads; the thread
    // that sets it is the one whose blocks are of interest. The threshold is inclusive, so a block
    // of exactly atLeast bytes counts.
    if (pictureBlocks.counting.load(std::memory_order_relaxed) && size >= pictureBlocks.atLeast) {
        ++pictureBlocks.count;
        pictureBlocks.last = block;
    }
}

} // namespace

namespace {

using testing::answerDialog;
using testing::pathOfBytes;
using testing::readFile;
using testing::unprivileged;
using testing::withFileSizeLimit;
using testing::writeFile;

const UnitRef kDialog = ids::main::通用对话框1;
// The panel on which a save puts the six panels together. It has 56 by 32 pixels until the first
// save and 360 by 300 afterwards, which cancelChangesNothing uses to tell whether composing has
// begun.
const UnitRef kCanvas = ids::main::保存图片;
using testing::kPanels;
// Two columns of 180 and three rows of 100 make the 360 by 300 picture. A row takes 360 * 3 = 1080
// bytes, already a multiple of 4, so the file has 1080 * 300 + 54 = 324054 bytes, the number that
// recurs in these tests.
constexpr int PanelWidth = 180;
constexpr int PanelHeight = 100;

QByteArray toBytes(const ByteSet& set)
{
    // This constructor copies the bytes, so the result stays valid after the set is gone.
    return QByteArray(reinterpret_cast<const char*>(set.data()), qsizetype(set.size()));
}

// Reads size bytes, at most 4, from the last to the first, so that the byte at the lowest offset
// ends up lowest. The bytes D6 F1 04 00 give 0, 4, 0x4F1 and then 0x4F1D6, which is 324054.
std::uint32_t littleEndian(const QByteArray& bytes, int offset, int size)
{
    std::uint32_t v = 0;
    // Each byte goes through an unsigned type before it is merged. A plain char of 0xD6 may be
    // negative, and widening it would set all the higher bits of the result.
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | std::uint8_t(bytes.at(offset + i));
    return v;
}

// Drops the alpha byte, so that a pixel read as 0xFFCCAA0F compares equal to an expected colour
// written as 0xCCAA0F. Both sides of a comparison must have gone through it or carry no alpha.
QRgb rgb(QRgb pixel)
{
    return pixel & 0x00FFFFFF;
}

// A pattern that differs from pixel to pixel and from panel to panel (by its blue channel).
void paintPattern(UnitRef panel, int seed)
{
    // Red grows by 3 a column and does not repeat within 180 columns, since 3 and 256 share no
    // factor; green grows by 2 a row and reaches 198 at most before the seed is added, so it does
    // not repeat within 100 rows. Seeds 1 to 6 give blue values 37, 74, 111, 148, 185 and 222. A
    // pixel taken from a wrong column, row or panel therefore shows.
    testing::panelOf(panel).paintSurface([seed](QImage& s) {
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x)
                s.setPixel(x, y, qRgb((x * 3 + seed * 40) & 0xFF, (y * 2 + seed * 20) & 0xFF, (seed * 37) & 0xFF));
    });
}

// Paints a rectangle of the panel's surface, or the whole surface when no rectangle is given.
// Colours are written as 0xRRGGBB; the alpha byte is added here, so that the pixels are opaque.
// The rectangle is not clipped and must lie within the surface.
void fillPanel(UnitRef panel, QRgb colour, const QRect& rect = QRect())
{
    testing::panelOf(panel).paintSurface([&](QImage& s) {
        const QRect r = rect.isNull() ? s.rect() : rect;
        // The right and bottom of a QRect are its last column and row, hence the inclusive limits:
        // QRect(1, 1, 3, 2) covers columns 1 to 3 and rows 1 to 2.
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                s.setPixel(x, y, colour | 0xFF000000u);
    });
}

// Reads the panel's own surface, not the screen, so that neither scaling nor a window lying on top
// can change the answer.
QRgb pixelOf(UnitRef panel, int x, int y)
{
    return rgb(testing::panelOf(panel).surface().pixel(x, y));
}

Text dialogFileName()
{
    // A property that holds no text counts as the empty text, so a test can compare with Text()
    // whether or not a path was ever stored.
    return ReadUnitProperty(kDialog, DialogFileName).text().value_or(Text());
}

// Selects the path first and rejects afterwards, so that the dialog does hold a file name when it
// is cancelled and a program that stored it anyway would be noticed. The path is captured by value
// because the answer is used after this function has returned, and it stays installed until
// another one replaces it.
void cancelDialog(const QString& path)
{
    rt::seams::fileDialog = [=](QFileDialog& dialog) {
        dialog.selectFile(path);
        // Called directly rather than queued: the result must be set before the next line reads
        // it.
        QMetaObject::invokeMethod(&dialog, "reject", Qt::DirectConnection);
        return dialog.result();
    };
}

// What the configured dialog looked like when it would have been shown.
struct DialogSeen {
    // The same filter seen at three levels: nameFilters holds the entries given to Qt, such as "A
    // (*.a)"; shownFilters holds what the combo box displays, such as "A"; appliedPatterns holds
    // the patterns that the file list is really filtered by.
    QStringList nameFilters;
    QStringList shownFilters;
    QString selectedFilter;
    QStringList appliedPatterns;
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    bool confirmOverwrite = false;
    QString defaultSuffix;
    QString title;
    QString lookInLabel;
    QString fileNameLabel;
    QString fileTypeLabel;
    QString acceptLabel;
    QString rejectLabel;
    QString directory;
    QString initialFile;
    QWidget* parent = nullptr;
    Qt::WindowModality modality = Qt::NonModal;
};

// Opens the configured dialog, notes its state in the place where the user would have seen it, and
// cancels it, so that looking changes no stored path. The answer installed here belongs to this
// one call; a test that opens another dialog installs an answer of its own first.
DialogSeen inspectDialog()
{
    DialogSeen seen;
    rt::seams::fileDialog = [&](QFileDialog& d) {
        seen.nameFilters = d.nameFilters();
        // Found by the object name that Qt's own widget dialog gives its combo box. Without such a
        // child the list stays empty, and the comparison in filterList fails instead of being
        // skipped.
        if (auto* combo = d.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
            for (int i = 0; i < combo->count(); ++i)
                seen.shownFilters << combo->itemText(i);
        seen.selectedFilter = d.selectedNameFilter();
        if (auto* model = d.findChild<QFileSystemModel*>())
            seen.appliedPatterns = model->nameFilters();
        seen.acceptMode = d.acceptMode();
        seen.fileMode = d.fileMode();
        // Qt's option says the opposite of the field, so it is negated.
        seen.confirmOverwrite = !d.testOption(QFileDialog::DontConfirmOverwrite);
        seen.defaultSuffix = d.defaultSuffix();
        seen.title = d.windowTitle();
        seen.lookInLabel = d.labelText(QFileDialog::LookIn);
        seen.fileNameLabel = d.labelText(QFileDialog::FileName);
        seen.fileTypeLabel = d.labelText(QFileDialog::FileType);
        seen.acceptLabel = d.labelText(QFileDialog::Accept);
        seen.rejectLabel = d.labelText(QFileDialog::Reject);
        seen.directory = d.directory().absolutePath();
        // value(0) gives an empty string when nothing is selected, where at(0) would stop the
        // test.
        seen.initialFile = d.selectedFiles().value(0);
        seen.parent = d.parentWidget();
        seen.modality = d.windowModality();
        return int(QDialog::Rejected);
    };
    // The dialog is opened outside the assertion, because Q_ASSERT does not evaluate its argument
    // in a build without debugging checks and the record would then stay empty.
    const bool accepted = DialogOpen(kDialog);
    Q_ASSERT(!accepted);
    return seen;
}

using Settings = std::map<int, QVariant>;
// The common dialog's settings by name, for the settings that the program does not use itself.
namespace dlg = rt::schema::CommonDlg;

// What is at the path that WriteToFile is given.
enum class Target {
    NewFile,
    OldFile,
    ParentIsFile,
    Folder,
    Fifo,
    Device, // a device node, one like /dev/null
    SecondName, // a file with a hard link beside it
    // A replacement through a new file has to carry these permission bits over, since a newly made
    // file gets its mode from its creation and not from the file it replaces.
    Mode0640,
    SymbolicLink, // a link to a file beside it
    OtherOwner, // a file of another user's
};

// The inode tells the two ways of saving apart: writing into the old file keeps it, renaming a new
// file over it changes it. Links are followed. The answer is 0 when nothing is at the path.
ino_t inodeOf(const QString& path)
{
    struct stat st { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

QStringList entries(const QString& folder)
{
    // Hidden entries are listed because the temporary files of a save have names that begin with a
    // dot, and system entries because FIFOs, sockets and device nodes are left out otherwise.
    // Sorting by name makes the result comparable with a fixed list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// What stands in the way of a save between the user and the file.
enum class Obstacle {
    None,
    FolderRemoved, // the chosen folder is deleted after the dialog, before the write
    FolderAppears, // a folder is made at the chosen path after the dialog
    FifoAppears, // a FIFO is made at the chosen path after the dialog
    FolderNameTyped, // the name of a folder is typed in the folder that holds it
    FolderPathTyped, // the whole path of a folder is typed
    Fifo, // the path names a FIFO
    Device, // the path names a device node, one like /dev/null
    Socket, // the path names a socket
    ReadOnlyFolder, // the folder may not be written by the user
    ReadOnlyFile, // the file may not be written by the user, although its folder may
    FullDisk, // the file system takes no more than a few bytes
    SyncFails, // the disk reports a failure when the new bytes are synced
    HeldOpen, // another process holds the existing file open
};

// What the Save As dialog does with the path.
enum class Dialog {
    Accepts,
    Refuses, // warns and stays open
    OpensFolder, // shows the folder and stays open
    Fails, // the path does not fit its buffer
};

// What the user finds at the chosen path afterwards.
enum class Outcome {
    // Saved asks for the picture's contents and for nothing left beside it; it does not look at
    // the inode. Only WrittenInPlace does.
    Saved,
    WrittenInPlace, // saved into the old file itself, which keeps its inode
    // No regular file at the path. A folder may well be there, as it is after FolderAppears and
    // after the two cases where a folder is typed.
    NoFile,
    OldKept,
    // The FIFO, device node or socket is still the same one: type, device number and inode are all
    // compared.
    NodeKept,
};

// Makes the FIFO, device node or socket of an obstacle at the path; its type and device number.
bool makeNode(Obstacle obstacle, const QString& path, struct stat* made)
{
    const QByteArray name = QFile::encodeName(path);
    // Stays false for an obstacle that is not a node, so a call with the wrong one fails in the
    // caller's check.
    bool ok = false;
    if (obstacle == Obstacle::Fifo || obstacle == Obstacle::FifoAppears) {
        ok = ::mkfifo(name.constData(), 0666) == 0;
    } else if (obstacle == Obstacle::Device) {
        // Making a device node takes root's rights, which is why the tests that ask for one skip
        // themselves for any other user.
        ok = ::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    } else if (obstacle == Obstacle::Socket) {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // The address holds only a short path. qstrncpy cuts a longer one and still ends it with a
        // zero; the socket would then get another name, the lstat below would not find the
        // expected one, and the result would be false.
        qstrncpy(address.sun_path, name.constData(), sizeof(address.sun_path));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ok = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        // Closing the descriptor does not remove the name that bind made, so the socket stays in
        // the folder as an entry that nobody listens on.
        if (fd >= 0)
            ::close(fd);
    }
    // lstat looks at the entry itself and would not follow a link. The record is filled in only
    // when the node was made, and it is what the test compares with after the save.
    return ok && ::lstat(name.constData(), made) == 0;
}

// Sets an environment variable for as long as it lives.
class ScopedEnvironment {
public:
    // The old state is read in the initialisers, before the body overwrites it. The name is kept
    // as a pointer and not copied, so it must outlive the object; string literals do.
    ScopedEnvironment(const char* name, const QByteArray& value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnvironment()
    {
        // Whether the variable was set is remembered apart from its value, since a variable that
        // is set but empty is not the same as one that does not exist.
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// Writes each setting with the type that its QVariant holds: text, truth value or whole number,
// with everything else converted to int. The value's type in the table thus decides what the
// property receives, so a switch must be written as false and not as 0. The map goes through the
// settings in ascending order of their numbers.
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

// These let the types be columns of test data. They stand outside the unnamed namespace because
// the macro specialises a template of Qt's. Settings needs its alias here: the comma in
// std::map<int, QVariant> would split the macro's argument in two.
Q_DECLARE_METATYPE(Settings)
Q_DECLARE_METATYPE(Obstacle)
Q_DECLARE_METATYPE(Dialog)
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(Target)
Q_DECLARE_METATYPE(std::optional<int>)

class tst_Save : public testing::ProgramTest {
    Q_OBJECT
public:
    tst_Save()
        : ProgramTest(testing::Start::MainWindow)
    {
    }

private slots:
    // Runs once before the tests. A failure here keeps all of them from running, which is right
    // because nearly every one writes into this folder.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // The file ------------------------------------------------------------------------------

    void savedFileLayout()
    {
        // Seeds 1 to 6, one to a panel, so that two panels swapped in the picture are noticed.
        for (int i = 0; i < 6; ++i)
            paintPattern(kPanels[i], i + 1);
        const QString path = m_dir.filePath(QStringLiteral("layout.bmp"));
        answerDialog(path);
        // The save is started by a click on the button, so that this test also covers the way from
        // the button to the handler; most of the others call the handler directly.
        qobject_cast<QPushButton*>(testing::widgetOf(ids::main::按钮2))->click();

        const QByteArray file = readFile(path);
        QCOMPARE(file.size(), 324054);
        QCOMPARE(file.left(2), QByteArray("BM"));
        struct Field {
            const char* name;
            int offset, size;
            std::uint32_t value;
        };
        // The two headers take 14 and 40 bytes, so the pixels begin at 54. The height is stored as
        // a positive number, which in this format means that the rows run from the bottom up. The
        // image size is the file size less the headers: 324054 - 54 = 324000.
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
            // Column 200, for example, belongs to the sixth panel and is its column 20; the row is
            // the panel's last, 99.
            const QRgb expected = pixelOf(kPanels[x < PanelWidth ? 4 : 5], x % PanelWidth, PanelHeight - 1);
            // The row starts right behind the headers, with three bytes a pixel: blue, green, red.
            // They are put into the usual order below.
            const char* p = file.constData() + 54 + 3 * x;
            QCOMPARE(qRgb(std::uint8_t(p[2]), std::uint8_t(p[1]), std::uint8_t(p[0])) & 0xFFFFFF, expected);
        }

        // The same bytes are now read by Qt's own decoder, which checks the headers and the pixels
        // together and turns the rows the right way up again.
        const QImage picture = QImage::fromData(file, "BMP");
        QCOMPARE(picture.size(), QSize(360, 300));
        QCOMPARE(rgb(picture.pixel(0, 0)), pixelOf(kPanels[0], 0, 0));
        QCOMPARE(rgb(picture.pixel(180, 0)), pixelOf(kPanels[1], 0, 0));
        QCOMPARE(rgb(picture.pixel(0, 100)), pixelOf(kPanels[2], 0, 0));
        // The panel's index is row * 2 + column: for pixel (180, 200) that is 2 * 2 + 1 = 5, and
        // within that panel the pixel is (0, 0). The loop below applies the same rule to the whole
        // picture.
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
        // Copied before the panel shrinks, so that the expected pixels come from the painted
        // surface and not from the one that the resize makes.
        const QImage before = testing::panelOf(panel).surface().copy(0, 0, 7, 3);
        // A width of 7 is chosen because 7 * 3 = 21 is not a multiple of 4. At the usual 360
        // columns the filler would be empty and a mistake in it invisible.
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
            // Rows are found by the padded length, 24 and not 21. Stored row 0 is the panel's row
            // 2, hence the 2 - row in the comparison.
            const char* p = file.constData() + 54 + 24 * row;
            for (int x = 0; x < 7; ++x)
                QCOMPARE(
                    qRgb(std::uint8_t(p[3 * x + 2]), std::uint8_t(p[3 * x + 1]), std::uint8_t(p[3 * x])) & 0xFFFFFF,
                    rgb(before.pixel(x, 2 - row)));
            // The filler must be zero and not whatever the memory held, or two saves of one
            // picture could differ.
            QCOMPARE(QByteArray(p + 21, 3), QByteArray(3, '\0'));
        }
    }

    // Moving and resizing a panel ------------------------------------------------------------

    void resizingKeepsTheTopLeftContents()
    {
        const UnitRef panel = kPanels[1];
        paintPattern(panel, 2);
        const QImage before = testing::panelOf(panel).surface();
        // Shrinking first and growing afterwards shows that the pixels outside 7 by 3 are really
        // gone: in the second step the new area gets the fill colour and not the old pattern.
        // Pixel (6, 2) is kept, pixel (7, 2) is filled.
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
        // Whether the surface is replaced. Only a change of size may do that; a new surface on a
        // mere move would cost time and memory for nothing.
        QTest::addColumn<bool>("newSurface");
        const QRect t(224, 64, 180, 100); // 画板2's place in the template
        QTest::newRow("nothing given") << Arg<int>() << Arg<int>() << Arg<int>() << Arg<int>() << t << false;
        // For the sizes, -1 means the same as an omitted argument: keep what is there.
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
        // The cache key changes when an image is replaced or its pixels are written, so it shows a
        // new surface even where size and contents are the same. It has to be read before the
        // move.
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
        // The canvas still has its template size, so the panels are put together only after the
        // dialog has accepted a path.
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
        // Checked before the files are compared, since two missing files would read as equal.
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
        // Changes only the edit box. The panels still show what was drawn before, and the save
        // takes the panels, so the second file equals the first until the button below draws the
        // new name.
        WriteUnitProperty(ids::main::编辑框1, EditContent, "张三丰");
        answerDialog(b);
        SaveSignatureImage();
        QCOMPARE(readFile(b), readFile(a));
        qobject_cast<QPushButton*>(testing::widgetOf(ids::main::按钮1))->click();
        answerDialog(c);
        SaveSignatureImage();
        // The size is checked too, because a save that failed would also make the files differ.
        QCOMPARE(readFile(c).size(), 324054);
        QVERIFY(readFile(c) != readFile(a));
    }

    void secondSaveOffersTheFirstPath()
    {
        const QString first = m_dir.filePath(QStringLiteral("first.bmp"));
        answerDialog(first);
        SaveSignatureImage();
        // The stored path is what the next dialog starts from: both its folder and its selected
        // file are derived from it.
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
        // An extension that is typed is kept and not doubled, and it does not choose the format:
        // the saved file still begins with "BM".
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

    // Every save that something stands in the way of, from the path typed to the bytes on the disk,
    // and what the user finds at the path afterwards. A path of 259 and 260 bytes in the dialog alone
    // is pathLength's; a folder, a FIFO and a device node given to WriteToFile are writeToFile's.
    void saveObstacles_data()
    {
        // The length is counted in bytes of code page 936, where a Chinese character takes two,
        // and not in characters. 259 is the longest length accepted.
        QTest::addColumn<int>("pathBytes"); // 0: a short path
        QTest::addColumn<Obstacle>("obstacle");
        QTest::addColumn<bool>("existing"); // a file of the user's is at the path before
        QTest::addColumn<Dialog>("dialog");
        QTest::addColumn<Outcome>("outcome");
        const Dialog accepts = Dialog::Accepts, refuses = Dialog::Refuses;
        QTest::newRow("259 bytes: saved") << 259 << Obstacle::None << false << accepts << Outcome::Saved;
        QTest::newRow("260 bytes: the dialog fails, no file")
            << 260 << Obstacle::None << false << Dialog::Fails << Outcome::NoFile;
        // The user is still asked about replacing the file here: the prompt comes before the
        // length makes the dialog fail.
        QTest::newRow("260 bytes over a file: kept")
            << 260 << Obstacle::None << true << Dialog::Fails << Outcome::OldKept;
        QTest::newRow("folder removed after the dialog: no file")
            << 0 << Obstacle::FolderRemoved << false << accepts << Outcome::NoFile;
        QTest::newRow("a folder at the path after the dialog: left as it is")
            << 0 << Obstacle::FolderAppears << false << accepts << Outcome::NoFile;
        QTest::newRow("a FIFO at the path after the dialog: left as it is")
            << 0 << Obstacle::FifoAppears << false << accepts << Outcome::NodeKept;
        // Qt itself would save the name with the default extension beside the folder.
        QTest::newRow("a folder's name typed: the dialog opens it")
            << 0 << Obstacle::FolderNameTyped << false << Dialog::OpensFolder << Outcome::NoFile;
        QTest::newRow("a folder's path typed: the dialog opens it")
            << 0 << Obstacle::FolderPathTyped << false << Dialog::OpensFolder << Outcome::NoFile;
        QTest::newRow("a FIFO: refused in the dialog, left as it is")
            << 0 << Obstacle::Fifo << false << refuses << Outcome::NodeKept;
        QTest::newRow("a device node: refused in the dialog, left as it is")
            << 0 << Obstacle::Device << false << refuses << Outcome::NodeKept;
        QTest::newRow("a socket: refused in the dialog, left as it is")
            << 0 << Obstacle::Socket << false << refuses << Outcome::NodeKept;
        QTest::newRow("new file in a read-only folder: refused in the dialog")
            << 0 << Obstacle::ReadOnlyFolder << false << refuses << Outcome::NoFile;
        QTest::newRow("a file the user may not write: refused in the dialog, kept")
            << 0 << Obstacle::ReadOnlyFile << true << refuses << Outcome::OldKept;
        QTest::newRow("new file on a full disk: nothing half-written")
            << 0 << Obstacle::FullDisk << false << accepts << Outcome::NoFile;
        QTest::newRow("file held open by another process: replaced whole")
            << 0 << Obstacle::HeldOpen << true << accepts << Outcome::Saved;
        // The file itself may be written by anyone, the folder by nobody: no temporary file can be
        // made beside it, so the file is emptied and written in place.
        QTest::newRow("an old file in a folder without the right to write: the file itself is written")
            << 0 << Obstacle::ReadOnlyFolder << true << accepts << Outcome::WrittenInPlace;
        QTest::newRow("an old file, the write stopped part way: kept")
            << 0 << Obstacle::FullDisk << true << accepts << Outcome::OldKept;
        QTest::newRow("an old file, the disk sync fails: kept")
            << 0 << Obstacle::SyncFails << true << accepts << Outcome::OldKept;
    }
    void saveObstacles()
    {
        QFETCH(int, pathBytes);
        QFETCH(Obstacle, obstacle);
        QFETCH(bool, existing);
        QFETCH(Dialog, dialog);
        QFETCH(Outcome, outcome);
        // The data row stays visible as skipped for an ordinary user, rather than failing on
        // mknod.
        if (obstacle == Obstacle::Device && geteuid() != 0)
            QSKIP("making a device node needs root");
        // Each row gets a folder of its own, because rows change permissions, delete the folder or
        // compare everything in it.
        QTemporaryDir dir;
        // The save goes into a folder one level down, so that the outer one stays writable and can
        // take the last, plain save even after this one is deleted.
        const QString folder = dir.filePath(QStringLiteral("target"));
        QVERIFY(QDir().mkpath(folder));
        const bool folderTyped = obstacle == Obstacle::FolderNameTyped || obstacle == Obstacle::FolderPathTyped;
        const QString path = folderTyped ? dir.filePath(QStringLiteral("typed"))
            : pathBytes > 0              ? pathOfBytes(folder, pathBytes)
                                         : folder + QStringLiteral("/signature.bmp");
        // Makes sure that the helper hit the wanted length exactly; the limit lies between 259 and
        // 260, so one byte off would test the wrong side of it.
        if (pathBytes > 0)
            QCOMPARE(rt::cp936ByteCount(path), pathBytes);
        const QByteArray old("the user's old picture");
        if (existing)
            QVERIFY(writeFile(path, old));
        // Read before the save. It is 0 when no file is there yet, and it is used only where the
        // old file has to be written in place.
        const ino_t oldInode = inodeOf(path);
        if (folderTyped)
            QVERIFY(QDir().mkpath(path));
        struct stat node { };
        if (obstacle == Obstacle::Fifo || obstacle == Obstacle::Device || obstacle == Obstacle::Socket)
            QVERIFY(makeNode(obstacle, path, &node));
        // The name alone is typed in the folder that holds it, which the dialog shows.
        if (obstacle == Obstacle::FolderNameTyped)
            WriteUnitProperty(kDialog, DialogInitialFolder, rt::fromQt(dir.path()));

        QStringList prompts;
        answerDialog(
            obstacle == Obstacle::FolderNameTyped ? QStringLiteral("typed") : path, QMessageBox::Yes, &prompts);
        QString shownFolder;
        QString typedName;
        // A copy of the installed answer is kept and wrapped. Calling the seam from within the new
        // answer would call that answer itself again without end.
        const auto answer = rt::seams::fileDialog;
        // The wrapper lets the dialog answer first and then changes the folder. That places the
        // change exactly between the dialog's checks and the write, when the program already
        // believes the path to be good.
        rt::seams::fileDialog = [&](QFileDialog& fileDialog) {
            const int result = answer(fileDialog);
            // Folder and typed name are read while the dialog still exists; after the save has
            // returned there is nothing left to ask.
            shownFolder = fileDialog.directory().absolutePath();
            typedName = fileDialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
            if (obstacle == Obstacle::FolderRemoved) {
                QDir(folder).removeRecursively();
            } else if (obstacle == Obstacle::FolderAppears) {
                QDir().mkpath(path);
                // The file inside lets the end of the test see that the folder was neither emptied
                // nor replaced by another.
                writeFile(path + QStringLiteral("/inside"), "inside");
            } else if (obstacle == Obstacle::FifoAppears) {
                makeNode(obstacle, path, &node);
            }
            return result;
        };

        // Another process holds the old file open and reads it only after the save.
        QProcess reader;
        if (obstacle == Obstacle::HeldOpen) {
            // The path is passed as the shell's $0, so it needs no quoting within the script.
            // Descriptor 3 is opened first, "open" is printed next, and the script then waits for
            // a line before it reads the file.
            reader.start(QStringLiteral("/bin/sh"),
                { QStringLiteral("-c"), QStringLiteral("exec 3<\"$0\"; echo open; read go; cat <&3"), path });
            QVERIFY(reader.waitForStarted());
            // Waiting for the output guarantees that the file is already open when the save
            // begins; a started process alone would not.
            QVERIFY(reader.waitForReadyRead());
            QCOMPARE(reader.readLine(), QByteArray("open\n"));
        }

        switch (obstacle) {
        case Obstacle::ReadOnlyFolder:
            // The group bits matter too: the file-system group id stays root's. An old file there
            // may be written by anyone.
            if (existing)
                QVERIFY(chmod(qPrintable(path), 0666) == 0);
            // A QTemporaryDir may be entered by its owner only, so the unprivileged user needs
            // this to reach the folder inside at all.
            QVERIFY(chmod(qPrintable(dir.path()), 0755) == 0);
            QVERIFY(chmod(qPrintable(folder), 0555) == 0);
            // Root passes over permission bits, so the obstacle exists only while the save runs
            // with lesser rights.
            unprivileged([] { SaveSignatureImage(); });
            // The right to write comes back before the checks, so that the folder can be removed
            // at the end of the test.
            QVERIFY(chmod(qPrintable(folder), 0755) == 0);
            break;
        case Obstacle::ReadOnlyFile:
            // The folder lets anyone make files; the file, which is root's, may be read only.
            QVERIFY(chmod(qPrintable(dir.path()), 0755) == 0);
            // Anyone may make and rename files here, so replacing the file would succeed. A
            // refusal can therefore come only from the mode of the file itself, which is what this
            // row is about.
            QVERIFY(chmod(qPrintable(folder), 0777) == 0);
            QVERIFY(chmod(qPrintable(path), 0644) == 0);
            unprivileged([] { SaveSignatureImage(); });
            QVERIFY(chmod(qPrintable(folder), 0755) == 0);
            break;
        case Obstacle::FullDisk:
            // The limit stands in for a full disk: 4096 of the picture's 324054 bytes fit and the
            // write then fails, so the headers and a few rows have been written by the time the
            // save has to give up.
            withFileSizeLimit(4096, [] { SaveSignatureImage(); });
            break;
        case Obstacle::SyncFails: {
            // strace makes both sync calls return an input/output error without touching the disk.
            // The trace ends before the second save further down, which therefore syncs normally.
            testing::SyscallTrace trace({ QStringLiteral("fsync"), QStringLiteral("fdatasync") },
                { QStringLiteral("-e"), QStringLiteral("inject=fsync,fdatasync:error=EIO") });
            QVERIFY2(trace.isRunning(), "strace does not follow the test");
            SaveSignatureImage();
            // An empty trace would mean that no sync was tried, and the row would say nothing
            // about a failing one.
            QVERIFY(!trace.finish().isEmpty());
            break;
        }
        default:
            SaveSignatureImage();
        }

        // Whatever happened, the main window must still exist and take input; a dialog that was
        // not closed properly would leave it disabled.
        QVERIFY(testing::windowOf(ids::MainWindow) && testing::windowOf(ids::MainWindow)->isEnabled());
        // The replace prompt, when the file exists and the dialog goes that far, or the program's own
        // warning, in Chinese, when the dialog refuses the path.
        if (dialog == Dialog::Refuses) {
            QCOMPARE(prompts.size(), 1);
            QVERIFY2(prompts.first().contains(QStringLiteral("请另选")), qPrintable(prompts.first()));
        } else {
            // A dialog that opens the folder never gets as far as the replace prompt. One that
            // fails on the path's length does.
            const bool replacePrompt = existing && dialog != Dialog::OpensFolder;
            QCOMPARE(prompts.size(), replacePrompt ? 1 : 0);
            if (replacePrompt)
                QVERIFY2(prompts.first().contains(QStringLiteral("already exists")), qPrintable(prompts.first()));
        }
        if (dialog == Dialog::OpensFolder) {
            // The dialog now shows the typed folder and its name field is empty, ready for a file
            // name.
            QCOMPARE(shownFolder, path);
            QCOMPARE(typedName, QString());
        }
        // Only a dialog that accepts the path stores it.
        QCOMPARE(ReadUnitProperty(kDialog, DialogFileName).text().value_or(Text()),
            dialog == Dialog::Accepts ? rt::fromQt(path) : Text());

        const QString name = QFileInfo(path).fileName();
        switch (outcome) {
        case Outcome::Saved:
        case Outcome::WrittenInPlace:
            QVERIFY(testing::fileShowsThePanels(path));
            // The folder holds the picture and nothing else, so no temporary file was left behind.
            QCOMPARE(entries(folder), QStringList { name });
            if (outcome == Outcome::WrittenInPlace)
                QCOMPARE(inodeOf(path), oldInode);
            break;
        case Outcome::OldKept:
            QCOMPARE(readFile(path), old);
            QCOMPARE(entries(folder), QStringList { name });
            break;
        case Outcome::NodeKept: {
            struct stat after { };
            QVERIFY(::lstat(QFile::encodeName(path).constData(), &after) == 0);
            // Only the type bits are compared, not the permissions. The device number matters for
            // a device node, and the inode shows that the entry was not removed and made anew.
            QCOMPARE(after.st_mode & S_IFMT, node.st_mode & S_IFMT);
            QCOMPARE(after.st_rdev, node.st_rdev);
            QCOMPARE(after.st_ino, node.st_ino);
            QCOMPARE(entries(folder), QStringList { name });
            break;
        }
        case Outcome::NoFile:
            // isFile is false for a folder as well, so the branches below look at what is there
            // instead.
            QVERIFY(!QFileInfo(path).isFile());
            if (obstacle == Obstacle::FolderRemoved)
                QVERIFY(!QFileInfo::exists(folder));
            else if (obstacle == Obstacle::FolderAppears)
                QCOMPARE(entries(path), QStringList { QStringLiteral("inside") });
            else if (folderTyped)
                QCOMPARE(entries(dir.path()), (QStringList { "target", "typed" }));
            else
                QCOMPARE(entries(folder), QStringList());
            break;
        }
        // The other process reads only now, through the descriptor it opened before. It still gets
        // the old bytes, so the new picture came in as another file under the same name and was
        // not written over the old one.
        if (obstacle == Obstacle::HeldOpen) {
            reader.write("go\n");
            // Ends the script's input, so that it cannot go on waiting and waitForFinished
            // returns.
            reader.closeWriteChannel();
            QVERIFY(reader.waitForFinished());
            QCOMPARE(reader.readAll(), old);
        }

        // A save that the disk stopped goes through once the obstacle is gone.
        if (obstacle == Obstacle::FullDisk || obstacle == Obstacle::SyncFails) {
            // The answer is installed anew, since the wrapped one would go on acting for the
            // obstacle.
            answerDialog(path);
            SaveSignatureImage();
            QVERIFY(testing::fileShowsThePanels(path));
        }
        // The program goes on: the next save to a plain path works.
        const QString plain = dir.filePath(QStringLiteral("plain.bmp"));
        answerDialog(plain);
        SaveSignatureImage();
        QVERIFY(testing::fileShowsThePanels(plain));
    }

    // Every road of a save syncs the new bytes once, before the old file is replaced, and writes
    // the picture from where PanelGetPicture made it, without a copy on the way. strace watches
    // from outside: it sees what the kernel is asked, whoever asks.
    void oneSyncAndNoCopyPerSave_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("a new file: through a temporary file") << "new" << false;
        QTest::newRow("an old file: replaced through a temporary file") << "old" << false;
        QTest::newRow("a file with a second name: written in place") << "second name" << true;
        QTest::newRow("a folder that takes no new file: written in place") << "read-only folder" << true;
    }
    void oneSyncAndNoCopyPerSave()
    {
        QFETCH(QString, setup);
        QFETCH(bool, inPlace);
        const QString folder = m_dir.filePath(QStringLiteral("traced"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/sig.bmp");
        if (setup != QLatin1String("new"))
            QVERIFY(writeFile(path, "old contents"));
        // Renaming a new file over this one would leave the other name with the old bytes, so the
        // file has to be written in place to keep both names together.
        if (setup == QLatin1String("second name"))
            QVERIFY(::link(QFile::encodeName(path).constData(),
                        QFile::encodeName(folder + QStringLiteral("/other.bmp")).constData())
                == 0);
        // The opposite rights from the usual case: the file may be written by anyone, but no file
        // can be made beside it.
        if (setup == QLatin1String("read-only folder")) {
            QVERIFY(chmod(qPrintable(path), 0666) == 0);
            QVERIFY(chmod(qPrintable(m_dir.path()), 0755) == 0);
            QVERIFY(chmod(qPrintable(folder), 0555) == 0);
        }
        // The first save gives the canvas its size; the traced one finds it made.
        answerDialog(m_dir.filePath(QStringLiteral("first.bmp")));
        SaveSignatureImage();
        // The threshold is the whole file, headers included, so smaller blocks of the dialog or of
        // the trace are ignored.
        pictureBlocks.reset(324054);
        rt::seams::allocationObserver = &observeBlock;
        answerDialog(path);
        const auto answer = rt::seams::fileDialog;
        rt::seams::fileDialog = [&](QFileDialog& dialog) {
            const int result = answer(dialog);
            // Counting starts when the dialog has answered, so that nothing the dialog allocates
            // for itself is taken for the picture.
            pictureBlocks.counting = true;
            return result;
        };
        // All the calls that could force data to the disk are followed, so that a second sync by
        // another road is seen as well. Writes are printed as plain numbers, which gives the
        // buffer's address instead of its contents.
        testing::SyscallTrace trace(
            { QStringLiteral("fsync"), QStringLiteral("fdatasync"), QStringLiteral("sync"), QStringLiteral("syncfs"),
                QStringLiteral("sync_file_range"), QStringLiteral("msync"), QStringLiteral("write"),
                QStringLiteral("rename"), QStringLiteral("renameat"), QStringLiteral("renameat2") },
            { QStringLiteral("-e"), QStringLiteral("raw=write") });
        QVERIFY2(trace.isRunning(), "strace does not follow the test");
        testing::SyscallTrace::mark("save");
        if (setup == QLatin1String("read-only folder"))
            unprivileged([] { SaveSignatureImage(); });
        else
            SaveSignatureImage();
        // Switched off before the trace is read, since the text of a trace may itself need large
        // blocks.
        pictureBlocks.counting = false;
        rt::seams::allocationObserver = nullptr;
        testing::SyscallTrace::mark("saved");
        const QList<testing::SyscallLine> calls = trace.finish();
        // Done before the checks that follow, because a failing check leaves the function at once
        // and the folder could then not be removed.
        chmod(qPrintable(folder), 0755);
        QCOMPARE(readFile(path).size(), 324054);

        const QList<testing::SyscallLine> save = testing::SyscallTrace::between(calls, "save", "saved");
        QVERIFY(!save.isEmpty());
        // On Linux the id of the main thread equals the process id, which is how strace's thread
        // numbers are matched to the thread that saves.
        const int self = int(::getpid());
        const QStringList syncCalls { "fsync", "fdatasync", "sync", "syncfs", "sync_file_range", "msync" };
        QList<int> syncs;
        // A sync counts if the saving thread made it, which includes calls that name no file, or
        // if any thread made it on a file in this folder. Other threads' syncs elsewhere are not
        // the save's.
        for (int i = 0; i < save.size(); ++i)
            if (syncCalls.contains(save[i].name)
                && (save[i].thread == self || save[i].descriptorPath().startsWith(folder)))
                syncs << i;
        QCOMPARE(syncs.size(), 1);
        const testing::SyscallLine& sync = save[syncs.first()];
        QCOMPARE(sync.result, QStringLiteral("0"));
        const QString synced = sync.descriptorPath();
        QList<int> renames;
        for (int i = 0; i < save.size(); ++i)
            if (save[i].name.startsWith(QLatin1String("rename")) && save[i].arguments.contains(folder))
                renames << i;
        if (inPlace) {
            QCOMPARE(synced, path);
            QCOMPARE(renames.size(), 0);
        } else {
            // A temporary file beside the old one, synced before it takes the old one's place.
            QVERIFY2(synced.startsWith(folder + QStringLiteral("/.sig.bmp.")), qPrintable(synced));
            QCOMPARE(renames.size(), 1);
            // The trace is in the order of the calls, so comparing positions compares times.
            // Renaming first would put a file in the old one's place whose bytes might not be on
            // the disk yet.
            QVERIFY(renames.first() > syncs.first());
            // The quotation marks are part of the search, so that the whole path must match.
            // Without them the old file's path could also match a longer name that begins with it.
            QVERIFY(save[renames.first()].arguments.contains(QLatin1Char('"') + synced + QLatin1Char('"')));
            QVERIFY(save[renames.first()].arguments.contains(QLatin1Char('"') + path + QLatin1Char('"')));
        }
        // From the dialog's answer to the file, one block of the picture's size is made, the
        // picture itself, and the file's bytes are written straight from it.
        QCOMPARE(pictureBlocks.count, 1);
        // The writes are traced raw: "write(0xFD, 0xADDRESS, 0xSIZE)". Those of the saving thread
        // to the synced descriptor (another thread may reuse its number once it is closed) take the
        // picture's bytes in order from the picture's own block: a write that stops short goes on
        // where it stopped.
        const QString descriptor
            = QStringLiteral("0x") + QString::number(sync.arguments.section(QLatin1Char('<'), 0, 0).toInt(), 16);
        const auto picture = quintptr(pictureBlocks.last);
        // Bytes already accepted, and so the offset at which the next write must begin. If the
        // first write takes 200000 bytes, the second has to start at the block's address plus
        // 200000.
        quintptr written = 0;
        QStringList writes;
        for (const testing::SyscallLine& line : save) {
            if (line.name != QLatin1String("write") || line.thread != sync.thread
                || line.arguments.section(QLatin1Char(','), 0, 0) != descriptor)
                continue;
            writes << line.arguments + QStringLiteral(" = ") + line.result;
            // Base 0 lets the prefix decide, so the hexadecimal numbers of the raw trace are read
            // correctly.
            const quintptr source = line.arguments.section(QLatin1Char(','), 1, 1).trimmed().toULongLong(nullptr, 0);
            QVERIFY2(source == picture + written, qPrintable(writes.join(QStringLiteral("; "))));
            written += line.result.toULongLong(nullptr, 0);
        }
        // The writes together cover the block exactly: headers and pixels, nothing left out and
        // nothing written twice.
        QVERIFY2(written == 324054, qPrintable(writes.join(QStringLiteral("; "))));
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
        // The old file is untouched, so it is not opened for writing until there is a picture to
        // put into it.
        QCOMPARE(readFile(existing), QByteArray("old contents"));
        answerDialog(fresh);
        SaveSignatureImage();
        QVERIFY(!QFile::exists(fresh));
    }

    // Writing files ------------------------------------------------------------------------

    void writeToFile_data()
    {
        QTest::addColumn<Target>("target");
        QTest::addColumn<QList<QByteArray>>("sets");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QByteArray>("contents");
        const QList<QByteArray> ab { "ab" };
        // An empty set in the middle adds nothing and does not end the list: "ab", "" and "cde"
        // give "abcde".
        QTest::newRow("byte sets in order")
            << Target::OldFile << QList<QByteArray> { "ab", "", "cde" } << true << QByteArray("abcde");
        // Writing nothing is a success and leaves an empty file, so the old contents must go even
        // though no byte is written.
        QTest::newRow("no bytes at all") << Target::OldFile << QList<QByteArray> { "" } << true << QByteArray("");
        QTest::newRow("a new file") << Target::NewFile << ab << true << QByteArray("ab");
        QTest::newRow("parent is a regular file") << Target::ParentIsFile << ab << false << QByteArray();
        QTest::newRow("a folder") << Target::Folder << ab << false << QByteArray();
        // Opening a FIFO for writing normally waits until somebody reads it. The call has to
        // notice the kind of entry beforehand, or this row would hang.
        QTest::newRow("a FIFO, which nobody reads") << Target::Fifo << ab << false << QByteArray();
        QTest::newRow("a device node") << Target::Device << ab << false << QByteArray();
        QTest::newRow("a file with a second name: both names hold the new bytes")
            << Target::SecondName << ab << true << QByteArray("ab");
        QTest::newRow("a file of mode 0640 stays 0640") << Target::Mode0640 << ab << true << QByteArray("ab");
        QTest::newRow("a symbolic link: the file it leads to is written")
            << Target::SymbolicLink << ab << true << QByteArray("ab");
        QTest::newRow("another user's file keeps its owner") << Target::OtherOwner << ab << true << QByteArray("ab");
    }
    void writeToFile()
    {
        QFETCH(Target, target);
        QFETCH(QList<QByteArray>, sets);
        QFETCH(bool, result);
        QFETCH(QByteArray, contents);
        if ((target == Target::Device || target == Target::OtherOwner) && geteuid() != 0)
            QSKIP("needs root");
        QTemporaryDir dir;
        auto at = [&](const char* name) { return QFile::encodeName(dir.filePath(QString::fromUtf8(name))); };
        // A bystander that must come through unchanged. It also serves as the parent that is not a
        // folder.
        QVERIFY(writeFile(dir.filePath(QStringLiteral("plain")), "plain"));
        // Longer than any of the new contents, so that a write which does not shorten the file
        // leaves a visible tail.
        const QByteArray old("old contents that are longer");
        // Collects the names that the folder should hold at the end; each kind of target adds its
        // own.
        QStringList names { QStringLiteral("plain") };
        QString name = QStringLiteral("f.bin");
        switch (target) {
        case Target::NewFile:
            break;
        case Target::ParentIsFile:
            name = QStringLiteral("plain/f.bin");
            break;
        case Target::Folder:
            name = QStringLiteral("folder");
            QVERIFY(QDir(dir.path()).mkdir(name));
            break;
        case Target::Fifo:
            name = QStringLiteral("fifo");
            QVERIFY(::mkfifo(at("fifo").constData(), 0666) == 0);
            break;
        case Target::Device:
            name = QStringLiteral("device");
            QVERIFY(::mknod(at("device").constData(), S_IFCHR | 0666, makedev(1, 3)) == 0);
            break;
        case Target::SymbolicLink:
            name = QStringLiteral("link");
            QVERIFY(writeFile(dir.filePath(QStringLiteral("real")), old));
            // The link's target is relative and is looked up in the link's own folder.
            QVERIFY(::symlink("real", at("link").constData()) == 0);
            names << QStringLiteral("real");
            break;
        default:
            // An ordinary old file, which serves OldFile, SecondName, Mode0640 and OtherOwner; the
            // last three are changed further below.
            QVERIFY(writeFile(dir.filePath(name), old));
        }
        if (!name.contains(QLatin1Char('/')) && QFileInfo::exists(dir.filePath(name)))
            names << name;
        if (target == Target::SecondName) {
            QVERIFY(::link(at("f.bin").constData(), at("other").constData()) == 0);
            names << QStringLiteral("other");
        }
        if (target == Target::Mode0640)
            QVERIFY(::chmod(at("f.bin").constData(), 0640) == 0);
        if (target == Target::OtherOwner)
            QVERIFY(::chown(at("f.bin").constData(), 65534, 65534) == 0);
        // Starts out as zeros, and a failed lstat leaves it so. A mode of 0 thus means that
        // nothing was at the path, which is what the check after the call relies on.
        struct stat before { };
        ::lstat(at(qPrintable(name)).constData(), &before);

        std::vector<ByteSet> byteSets;
        for (const QByteArray& s : sets)
            byteSets.emplace_back(s.begin(), s.end());
        const Text path = rt::fromQt(dir.filePath(name));
        bool ok = false;
        // The sets are passed as a braced list, whose length is fixed when compiling, so there is
        // one call for one set and one for three. A data row with another number of sets needs a
        // call of its own here.
        if (byteSets.size() == 1)
            ok = WriteToFile(path, { byteSets[0] });
        else
            ok = WriteToFile(path, { byteSets[0], byteSets[1], byteSets[2] });
        QCOMPARE(ok, result);
        if (result)
            QCOMPARE(readFile(dir.filePath(name)), contents);
        struct stat after { };
        ::lstat(at(qPrintable(name)).constData(), &after);
        if (!result && before.st_mode != 0) {
            // Left as it was: the same kind of entry, the same node.
            QCOMPARE(after.st_mode, before.st_mode);
            QCOMPARE(after.st_ino, before.st_ino);
        }
        switch (target) {
        case Target::SecondName:
            QCOMPARE(readFile(dir.filePath(QStringLiteral("other"))), contents);
            // The same inode as before: the bytes went into the existing file, and the second name
            // still leads to it.
            QCOMPARE(after.st_ino, before.st_ino);
            break;
        case Target::Mode0640:
            // The mask leaves the permission bits and drops the type of the file.
            QCOMPARE(after.st_mode & 07777, mode_t(0640));
            break;
        case Target::SymbolicLink:
            // The entry is still a link. Replacing it by a regular file would also give the right
            // contents through this name, but leave the file behind it old.
            QVERIFY(S_ISLNK(after.st_mode));
            QCOMPARE(readFile(dir.filePath(QStringLiteral("real"))), contents);
            break;
        case Target::OtherOwner:
            QCOMPARE(after.st_uid, uid_t(65534));
            QCOMPARE(after.st_gid, gid_t(65534));
            break;
        default:
            break;
        }
        QCOMPARE(readFile(dir.filePath(QStringLiteral("plain"))), QByteArray("plain"));
        // Nothing else is left in the folder, no temporary file either.
        if (result && target == Target::NewFile)
            names << name;
        // The names were collected in the order of the preparations, whereas the folder is listed
        // by name.
        names.sort();
        QCOMPARE(QDir(dir.path())
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name),
            names);
    }

    void emptyPathTouchesNothing()
    {
        // An empty path would most likely lead to the current folder, so that folder is made a
        // known one, listed before and after the call.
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
        // The result takes the sign of the first number and not of the divisor: -7 gives -1 for 2
        // and for -2, and 7 gives 1 for both.
        QTest::newRow("-7, 2") << -7.0 << QList<double> { 2 } << -1.0;
        QTest::newRow("7, -2") << 7.0 << QList<double> { -2 } << 1.0;
        QTest::newRow("-7, -2") << -7.0 << QList<double> { -2 } << -1.0;
        QTest::newRow("5.5, 2") << 5.5 << QList<double> { 2 } << 1.5;
        QTest::newRow("even") << 6.0 << QList<double> { 2 } << 0.0;
        // Divisors are applied from left to right, each to the remainder so far: 17 by 5 leaves 2,
        // and 2 by 1.5 leaves 0.5.
        QTest::newRow("17, 5, 1.5") << 17.0 << QList<double> { 5, 1.5 } << 0.5;
        QTest::newRow("-17, 5, -1.5") << -17.0 << QList<double> { 5, -1.5 } << -0.5;
        // Without a divisor the number comes back as it is.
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
        // Makes a fatal error arrive here as an exception instead of ending the test program. It
        // must be called before the division.
        testing::captureFatalErrors();
        try {
            // The zero stands second, so the first division goes through and leaves 1; each
            // divisor has to be checked, not just the first.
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
        // Worked out channel by channel: CC xor F0 = 3C, AA xor 55 = FF, 0F xor 33 = 3C.
        QTest::newRow("3 exclusive or") << 3 << QRgb(0x3CFF3C);
        QTest::newRow("4 or") << 4 << QRgb(0xFCFF3F);
        QTest::newRow("5 and") << 5 << QRgb(0xC00003);
        QTest::newRow("raw SRCCOPY") << 0x00CC0020 << QRgb(0xCCAA0F);
        // The inverted source is 3355F0; or with F05533 gives F3, 55 and F3.
        QTest::newRow("raw MERGEPAINT, not S or D") << 0x00BB0226 << QRgb(0xF355F3);
        QTest::newRow("raw SRCERASE, S and not D") << 0x00440328 << QRgb(0x0CAA0C);
        // With a white brush the exclusive or simply inverts the destination: F05533 becomes
        // 0FAACC. The source plays no part.
        QTest::newRow("raw PATINVERT, brush xor D") << 0x005A0049 << QRgb(0x0FAACC);
    }
    void copyModes()
    {
        QFETCH(int, mode);
        QFETCH(QRgb, expected);
        const UnitRef source = kPanels[0];
        const UnitRef dest = kPanels[1];
        // The surroundings of the copied block have another colour, so a source offset that is
        // wrong by one pixel brings in 0x123456.
        fillPanel(source, 0x123456);
        fillPanel(source, 0xCCAA0F, QRect(1, 1, 3, 2));
        fillPanel(dest, 0xF05533);
        PanelCopy(source, 1, 1, 3, 2, dest, 4, 5, mode);
        // The checked area is larger than the block that was drawn, which shows that nothing
        // outside columns 4 to 6 and rows 5 to 6 has changed.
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
        // A source that starts exactly at the panel's edge, 180, still draws, and one pixel
        // further, 181, nothing happens.
        QTest::newRow("right of the area") << 181 << 0 << 5 << 5 << 0 << invert << QRect();
        QTest::newRow("touching the right edge") << 180 << 0 << 5 << 5 << 0 << invert << QRect(0, 0, 5, 5);
        // On this side the block's end decides: -6 + 5 = -1 lies before the area and draws
        // nothing, while -5 + 5 = 0 touches it and draws.
        QTest::newRow("left of the area") << -6 << 0 << 5 << 5 << 0 << invert << QRect();
        QTest::newRow("touching the left edge") << -5 << 0 << 5 << 5 << 0 << invert << QRect(0, 0, 5, 5);
        QTest::newRow("below the area") << 0 << 101 << 5 << 5 << 0 << invert << QRect();
        QTest::newRow("touching the bottom edge") << 0 << 100 << 5 << 5 << 0 << invert << QRect(0, 0, 5, 5);
        // Only the source columns 177, 178 and 179 exist, so three of the five are copied and the
        // other two leave the destination as it was.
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
        // A copy leaves the source's colour; the inverting code leaves the inverted colour of the
        // destination.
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
        // Twenty pixels move one to the right within the same row. Copying them one after another
        // from the left would spread the first pixel over all of them, so pixel 20 must hold what
        // pixel 19 held before.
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
        // Negative sizes are percentages of the panel's size: 50 percent of 180 by 100 is 90 by
        // 50. Positive ones are pixels, and 0 means the panel's own size.
        QTest::newRow("-50 percent") << p << Arg<int>(-50) << Arg<int>(-50) << QSize(90, 50);
        QTest::newRow("-5 is held at 10 percent") << p << Arg<int>(-5) << Arg<int>(-5) << QSize(18, 10);
        // 33 percent of 180 is 59.4, which becomes 59.
        QTest::newRow("-33 rounds to nearest") << p << Arg<int>(-33) << Arg<int>(-25) << QSize(59, 25);
        QTest::newRow("-150 percent") << p << Arg<int>(-150) << Arg<int>() << QSize(270, 100);
        QTest::newRow("stretched") << p << Arg<int>(360) << Arg<int>(50) << QSize(360, 50);
        // 10 percent of 4 is 0.4, which rounds to no pixel at all, and a picture without columns
        // is not made.
        QTest::newRow("10 percent of 4 is nothing") << QSize(4, 4) << Arg<int>(-10) << Arg<int>() << QSize();
        // A row would take 90000 bytes and the picture 2700000000, more than a signed 32-bit
        // number holds.
        QTest::newRow("too large for the file") << p << Arg<int>(30000) << Arg<int>(30000) << QSize();
    }
    void pictureSizes()
    {
        QFETCH(QSize, panelSize);
        QFETCH(std::optional<int>, width);
        QFETCH(std::optional<int>, height);
        QFETCH(QSize, expected);
        const UnitRef panel = kPanels[0];
        // The resize comes before the painting, because the colours have to divide the final
        // width.
        UnitMove(panel, Omitted, Omitted, panelSize.width(), panelSize.height());
        // Left half red, right half blue, so that a stretch shows.
        fillPanel(panel, 0xFF0000);
        // The right part takes what the left one leaves, so that an odd width is covered to the
        // last column.
        fillPanel(panel, 0x0000FF,
            QRect(panelSize.width() / 2, 0, panelSize.width() - panelSize.width() / 2, panelSize.height()));
        const std::optional<ByteSet> picture = PanelGetPicture(panel, width, height);
        // An expected size that is empty stands for no picture, and the rest of the test then has
        // nothing to look at.
        QCOMPARE(picture.has_value(), !expected.isEmpty());
        if (!picture)
            return;
        const QByteArray file = toBytes(*picture);
        // For 59 columns: 24 * 59 + 31 = 1447, divided by 32 is 45, times 4 is 180 bytes, that is
        // 177 of pixels and 3 of filler.
        const std::uint32_t stride = (24 * expected.width() + 31) / 32 * 4;
        QCOMPARE(file.size(), qsizetype(54 + stride * expected.height()));
        const QImage image = QImage::fromData(file, "BMP");
        QCOMPARE(image.size(), expected);
        QCOMPARE(rgb(image.pixel(0, 0)), QRgb(0xFF0000));
        // A blue last pixel shows that the picture was scaled and not cut: at 50 percent, the
        // first 90 columns of the panel would be red throughout.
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
        // The text is a list of pairs, a description and its pattern, separated by bars. The
        // description is shown as it is, and the pattern is added in brackets for Qt even when the
        // description already names it.
        QTest::newRow("the window's filter")
            << "位图文件(*.bmp)|*.bmp" << 0 << QStringList { "位图文件(*.bmp)" }
            << QStringList { "位图文件(*.bmp) (*.bmp)" } << 0 << QStringList { "*.bmp" };
        QTest::newRow("trailing white space")
            << "A|*.a|B|*.b \t\r\n"
            << 0 << QStringList { "A", "B" } << QStringList { "A (*.a)", "B (*.b)" } << 0 << QStringList { "*.a" };
        QTest::newRow("ends with ||") << "A|*.a|B|*.b||" << 0 << QStringList { "A", "B" }
                                      << QStringList { "A (*.a)", "B (*.b)" } << 0 << QStringList { "*.a" };
        // An empty description ends the list, so the pair behind the double bar is ignored.
        QTest::newRow("|| ends the list")
            << "A|*.a||B|*.b" << 0 << QStringList { "A" } << QStringList { "A (*.a)" } << 0 << QStringList { "*.a" };
        QTest::newRow("one trailing bar")
            << "A|*.a|" << 0 << QStringList { "A" } << QStringList { "A (*.a)" } << 0 << QStringList { "*.a" };
        // 億 is 0x83 0x7C in code page 936: its second byte is a bar there, but not in our texts.
        QTest::newRow("second byte 0x7C") << "億图|*.yi|B|*.b" << 0 << QStringList { "億图", "B" }
                                          << QStringList { "億图 (*.yi)", "B (*.b)" } << 0 << QStringList { "*.yi" };
        // The patterns are separated by a semicolon in the setting and by a space in Qt's form;
        // both end up as patterns of one entry.
        QTest::newRow("patterns joined by ;")
            << "图片|*.bmp;*.dib" << 0 << QStringList { "图片" } << QStringList { "图片 (*.bmp *.dib)" } << 0
            << QStringList { "*.bmp", "*.dib" };
        // The index counts from 0, so 1 selects the second pair. A negative one selects the first.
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
        // Confirms what the row with this character depends on: in code page 936 its second byte
        // really has the value of a bar.
        QCOMPARE(QByteArray(QStringEncoder("GBK").encode(QStringLiteral("億"))), QByteArray("\x83\x7C"));
        applySettings({ { DialogFilter, filter }, { DialogFilterIndex, index } });
        const DialogSeen seen = inspectDialog();
        QCOMPARE(seen.shownFilters, shown);
        QCOMPARE(seen.nameFilters, nameFilters);
        // The dialog names the selected filter in the form it shows, without the added pattern.
        QCOMPARE(seen.selectedFilter, shown.at(selected));
        QCOMPARE(seen.appliedPatterns, patterns);
    }

    void emptyFilterGivesNoList()
    {
        applySettings({ { DialogFilter, QString(" ") } });
        // Taken from a plain dialog of Qt's, so that the test does not depend on what Qt's default
        // list contains.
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
        QTest::newRow("no overwrite prompt") << Settings { { dlg::overwritePrompt.number, false } }
                                             << int(QFileDialog::AcceptSave) << int(QFileDialog::AnyFile) << false;
        // Only the type is changed here, and the file must then exist, so that setting is on from
        // the start. In the Save As rows it has no effect: any file name is allowed.
        QTest::newRow("Open, file must exist")
            << Settings { { DialogType, 0 } } << int(QFileDialog::AcceptOpen) << int(QFileDialog::ExistingFile) << true;
        QTest::newRow("Open, any file") << Settings { { DialogType, 0 }, { dlg::fileMustExist.number, false } }
                                        << int(QFileDialog::AcceptOpen) << int(QFileDialog::AnyFile) << true;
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
        // The dialog belongs to the main window and blocks just that window, which is why its
        // parent matters for its modality.
        QCOMPARE(
            seen.parent, static_cast<QWidget*>(rt::Runtime::instance().findLoaded(ids::MainWindow)->window.data()));
        QCOMPARE(seen.modality, Qt::WindowModal);
    }

    void titleFolderAndName()
    {
        const QString defaultTitle = inspectDialog().title;
        applySettings({ { DialogTitle, QString("选择文件") }, { DialogInitialFolder, m_dir.path() } });
        DialogSeen seen = inspectDialog();
        // Makes sure that the title was really set: had it been the same by default, the next
        // check would prove nothing.
        QVERIFY(defaultTitle != seen.title);
        QCOMPARE(seen.title, QStringLiteral("选择文件"));
        QCOMPARE(seen.directory, m_dir.path());
        // The initial name is cut to 259 bytes, whole characters only: a two-byte character
        // that would reach byte 260 is dropped.
        QString name = m_dir.path() + QStringLiteral("/");
        // Filled up to 258 bytes, so that the first of the two characters added next would take
        // bytes 259 and 260. It does not fit within 259 and is dropped whole, together with the
        // one after it; the default extension is added to what remains.
        while (rt::cp936ByteCount(name) < 258)
            name += QLatin1Char('x');
        applySettings({ { DialogFileName, QString(name + QStringLiteral("签名")) } });
        seen = inspectDialog();
        QCOMPARE(seen.initialFile, name + QStringLiteral(".bmp"));
    }

    void initialFolder_data()
    {
        QTest::addColumn<QString>("pictures"); // the user's pictures folder that exists, in the home folder
        QTest::addColumn<bool>("listed"); // named by the desktop's user-dirs.dirs
        QTest::addColumn<Settings>("settings"); // "~" stands for the home folder
        QTest::addColumn<QString>("folder"); // the folder the dialog shows
        QTest::addColumn<QString>("file"); // the initial file, when there is one
        QTest::newRow("nothing chosen yet: the pictures folder")
            << "Pictures" << false << Settings {} << "~/Pictures" << QString();
        QTest::newRow("nothing chosen yet, no pictures folder: the home folder")
            << QString() << false << Settings {} << "~" << QString();
        QTest::newRow("the desktop's own pictures folder") << "图片" << true << Settings {} << "~/图片" << QString();
        QTest::newRow("a name without a folder: in the pictures folder")
            << "Pictures" << false << Settings { { DialogFileName, QString("sig.bmp") } } << "~/Pictures"
            << "~/Pictures/sig.bmp";
        QTest::newRow("an initial folder is kept")
            << "Pictures" << false << Settings { { DialogInitialFolder, QString("~/other") } } << "~/other"
            << QString();
        QTest::newRow("the path chosen last: its folder")
            << "Pictures" << false << Settings { { DialogFileName, QString("~/other/sig.bmp") } } << "~/other"
            << "~/other/sig.bmp";
        // Qt would cut the path into a name below the folder shown.
        QTest::newRow("the path chosen last, its folder gone: kept whole")
            << "Pictures" << false << Settings { { DialogFileName, QString("~/gone/deeper/sig.bmp") } } << "~"
            << "~/gone/deeper/sig.bmp";
    }
    void initialFolder()
    {
        QFETCH(QString, pictures);
        QFETCH(bool, listed);
        QFETCH(Settings, settings);
        QFETCH(QString, folder);
        QFETCH(QString, file);
        QTemporaryDir homeDir;
        const QString home = homeDir.path();
        // Takes the text by value, so replacing the sign does not change the test's data.
        auto inHome = [&](QString path) { return path.replace(QLatin1Char('~'), home); };
        // Both variables are set before the dialog is configured and restored when the test ends,
        // so the folders of the person running the tests are neither used nor changed.
        const ScopedEnvironment homeVariable("HOME", QFile::encodeName(home));
        const ScopedEnvironment configVariable("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
        QVERIFY(QDir(home).mkpath(QStringLiteral(".config")));
        QVERIFY(QDir(home).mkpath(QStringLiteral("other")));
        if (!pictures.isEmpty())
            QVERIFY(QDir(home).mkpath(pictures));
        // The desktop's list names the pictures folder relative to $HOME, so it leads into the
        // temporary home folder as well.
        if (listed)
            QVERIFY(writeFile(home + QStringLiteral("/.config/user-dirs.dirs"),
                QByteArray("XDG_PICTURES_DIR=\"$HOME/") + pictures.toUtf8() + "\"\n"));
        // Changes the test's own copy of the settings; the next row starts from its own data.
        for (auto& [number, value] : settings)
            if (value.typeId() == QMetaType::QString)
                value = inHome(value.toString());
        applySettings(settings);
        const DialogSeen seen = inspectDialog();
        QCOMPARE(seen.directory, inHome(folder));
        // Rows without an initial file leave the column empty and check only the folder.
        if (!file.isEmpty())
            QCOMPARE(seen.initialFile, inHome(file));
    }

    // Qt's own texts in the dialog and its replace prompt follow the user's locale (the test runs
    // again under LANG=zh_CN.UTF-8); the program's own warnings are Chinese in every locale.
    void dialogTextsFollowTheLocale()
    {
        QTranslator qt;
        // Loaded separately from the program, so that the expected texts come from Qt's catalogue
        // and not from the dialog that is being tested.
        const bool translated = qt.load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath));
        const bool chinese = QLocale::system().language() == QLocale::Chinese;
        if (chinese)
            QVERIFY2(translated, "Qt's Chinese translation is not installed");
        // Falls back to the English source when there is no catalogue or the catalogue lacks the
        // text, which is also what Qt shows then.
        auto expected = [&](const char* context, const char* source) {
            const QString text = translated ? qt.translate(context, source) : QString();
            return text.isEmpty() ? QString::fromUtf8(source) : text;
        };
        const DialogSeen seen = inspectDialog();
        QCOMPARE(seen.title, expected("QFileDialog", "Save As"));
        QCOMPARE(seen.acceptLabel, expected("QFileDialog", "&Save"));
        QCOMPARE(seen.rejectLabel, expected("QPlatformTheme", "Cancel"));
        QCOMPARE(seen.lookInLabel, expected("QFileDialog", "Look in:"));
        QCOMPARE(seen.fileNameLabel, expected("QFileDialog", "File &name:"));
        QCOMPARE(seen.fileTypeLabel, expected("QFileDialog", "Files of type:"));
        if (chinese) {
            // Two texts are written out, so that a catalogue which loads but lacks these entries
            // cannot pass by comparing English with English.
            QCOMPARE(seen.title, QStringLiteral("另存为"));
            QCOMPARE(seen.acceptLabel, QStringLiteral("保存(&S)"));
        }

        QStringList prompts;
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("existing.bmp")), "x"));
        // The prompt is answered with No, so the existing file stays and the dialog reports a
        // refusal.
        answerDialog(m_dir.filePath(QStringLiteral("existing.bmp")), QMessageBox::No, &prompts);
        QVERIFY(!DialogOpen(kDialog));
        QCOMPARE(prompts,
            QStringList {
                expected("QFileDialog", "%1 already exists.\nDo you want to replace it?").arg("existing.bmp") });

        const QString fifo = m_dir.filePath(QStringLiteral("fifo.bmp"));
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0666) == 0);
        answerDialog(fifo, QMessageBox::Yes, &prompts);
        QVERIFY(!DialogOpen(kDialog));
        QCOMPARE(
            prompts, QStringList { fifo + QStringLiteral("\n不是普通文件，不能保存到这里。\n请另选一个文件名。") });
        // The folder is shared by all the tests, and a FIFO left there could hold up one that
        // opens it.
        QFile::remove(fifo);
    }

    void confirmationChecks_data()
    {
        QTest::addColumn<Settings>("settings");
        QTest::addColumn<QString>("name"); // relative to the temporary folder
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("prompts");
        QTest::addColumn<bool>("accepted");
        const int yes = QMessageBox::Yes, no = QMessageBox::No;
        // The prompt counted here is a warning with nothing to decide, so the answer Yes does not
        // let the path through.
        QTest::newRow("missing folder refused") << Settings {} << "missing/a.bmp" << yes << 1 << false;
        QTest::newRow("missing folder without path must exist")
            << Settings { { dlg::pathMustExist.number, false } } << "missing/a.bmp" << yes << 0 << true;
        // The setting that the file must exist does not hold for saving, so a new name passes
        // without a question.
        QTest::newRow("new file although file must exist") << Settings {} << "new.bmp" << yes << 0 << true;
        QTest::newRow("create prompt, yes")
            << Settings { { dlg::createPrompt.number, true } } << "new.bmp" << yes << 1 << true;
        QTest::newRow("create prompt, no")
            << Settings { { dlg::createPrompt.number, true } } << "new.bmp" << no << 1 << false;
        // Overwriting is confirmed here only; the dialog yields a path and writes nothing.
        QTest::newRow("overwrite, yes") << Settings {} << "existing.bmp" << yes << 1 << true;
        QTest::newRow("overwrite, no") << Settings {} << "existing.bmp" << no << 1 << false;
        QTest::newRow("overwrite prompt off")
            << Settings { { dlg::overwritePrompt.number, false } } << "existing.bmp" << no << 0 << true;
    }
    void confirmationChecks()
    {
        QFETCH(Settings, settings);
        QFETCH(QString, name);
        QFETCH(int, answer);
        QFETCH(int, prompts);
        QFETCH(bool, accepted);
        // The rows share one folder, so the two files are put into their starting state each time.
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("existing.bmp")), "x"));
        QFile::remove(m_dir.filePath(QStringLiteral("new.bmp")));
        applySettings(settings);
        QStringList seen;
        answerDialog(m_dir.filePath(name), QMessageBox::StandardButton(answer), &seen);
        // The dialog has to run before the prompts are counted, since it fills the list.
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
        // If the current folder were already the chosen one, both rows would look alike.
        QVERIFY(before != m_dir.path());
        applySettings({ { dlg::keepCurrentFolder.number, keep } });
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
        // A path that is too long leaves the stored name empty rather than cut off.
        QCOMPARE(dialogFileName(), accepted ? rt::fromQt(path) : Text());
    }

private:
    // One folder for the whole class. Files of one test are still there in the next, so a test
    // that needs a path to be free or to hold certain bytes has to see to it itself. Everything is
    // removed when the object is destroyed.
    QTemporaryDir m_dir;
};

MOJI_TEST_MAIN(tst_Save)
#include "tst_save.moc"
