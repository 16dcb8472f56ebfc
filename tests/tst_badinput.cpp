// What the program is given cannot crash it, lose what the user typed, or damage a file: odd names
// in the two edit boxes, awkward save paths, and a close request for a window that is disabled.

#include "test_support.h"

#include "app/handlers.h"
#include "app/ids.h"
#include "platform/units.h"
#include "runtime/core/runtime.h"
#include "runtime/seams.h"
#include "runtime/system/encoding.h"
#include "runtime/windows/form_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtTest/qtestspontaneevent.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using testing::answerDialog;
using testing::readFile;
using testing::writeFile;

constexpr UnitRef kChineseName = ids::mainUnit(ids::MainChineseName);
constexpr UnitRef kEnglishName = ids::mainUnit(ids::MainEnglishName);
constexpr UnitRef kDialog = ids::mainUnit(ids::MainSaveDialog);
const UnitRef kPanels[]
    = { ids::mainUnit(ids::MainPanel1), ids::mainUnit(ids::MainPanel2), ids::mainUnit(ids::MainPanel3),
          ids::mainUnit(ids::MainPanel4), ids::mainUnit(ids::MainPanel5), ids::mainUnit(ids::MainPanel6) };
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

void click(UnitRef ref)
{
    QTest::mouseClick(testing::widgetOf(ref), Qt::LeftButton);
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

QList<QImage> surfaces()
{
    QList<QImage> images;
    for (const UnitRef& ref : kPanels)
        images.append(testing::panelOf(ref).surface().copy());
    return images;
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

// The six panels composed as the saved picture lays them out: two columns, three rows.
QImage composedPanels()
{
    const QList<QImage> panels = surfaces();
    const QSize p = panels.first().size();
    QImage out(p.width() * 2, p.height() * 3, QImage::Format_RGB32);
    QPainter painter(&out);
    for (int i = 0; i < panels.size(); ++i)
        painter.drawImage((i % 2) * p.width(), (i / 2) * p.height(), panels.at(i));
    return out;
}

// The file holds exactly the picture of the panels that the screen shows.
bool fileShowsThePanels(const QString& path)
{
    const QImage picture = QImage::fromData(readFile(path), "BMP").convertToFormat(QImage::Format_RGB32);
    return !picture.isNull() && picture == composedPanels();
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

rt::FormWindow* windowOf(WindowId id)
{
    rt::LoadedWindow* w = rt::Runtime::instance().findLoaded(id);
    return w ? w->window.data() : nullptr;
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
enum class Outcome { Saved, NoFile, OldKept, NodeKept };

// Makes the FIFO, device node or socket of an obstacle at the path; its type and device number.
bool makeNode(Obstacle obstacle, const QString& path, struct stat* made)
{
    const QByteArray name = QFile::encodeName(path);
    bool ok = false;
    if (obstacle == Obstacle::Fifo || obstacle == Obstacle::FifoAppears) {
        ok = ::mkfifo(name.constData(), 0666) == 0;
    } else if (obstacle == Obstacle::Device) {
        ok = ::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    } else if (obstacle == Obstacle::Socket) {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, name.constData(), sizeof(address.sun_path));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ok = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        if (fd >= 0)
            ::close(fd);
    }
    return ok && ::lstat(name.constData(), made) == 0;
}

} // namespace

Q_DECLARE_METATYPE(UnitRef)
Q_DECLARE_METATYPE(Entry)
Q_DECLARE_METATYPE(Obstacle)
Q_DECLARE_METATYPE(Dialog)
Q_DECLARE_METATYPE(Outcome)

class tst_BadInput : public QObject {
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
        click(ids::mainUnit(ids::MainPreview));
        const QList<QImage> before = surfaces();

        enter(box, entry, given);
        QCOMPARE(editBox(box).text(), kept);
        const Value read = ReadUnitProperty(box, EditContent);
        QCOMPARE(read.isNone(), kept.isEmpty());
        QCOMPARE(QByteArray::fromStdString(read.text().value_or(Text())), kept.toUtf8());

        click(ids::mainUnit(ids::MainPreview));
        const QList<QImage> after = surfaces();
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
        QVERIFY(fileShowsThePanels(path));
    }

    // Save paths --------------------------------------------------------------------------------

    // Rows that tst_save covers already: an existing file in a folder without the right to write,
    // and an existing file whose write stops part way (failedSaveKeepsTheOldFile); a path of 259
    // and 260 bytes in the dialog alone (pathLength); a folder, a FIFO and a device node as the
    // target of WriteToFile (writeToFile).
    void savePaths_data()
    {
        QTest::addColumn<int>("pathBytes"); // 0: a short path
        QTest::addColumn<Obstacle>("obstacle");
        QTest::addColumn<bool>("existing"); // a file of the user's is at the path before
        QTest::addColumn<Dialog>("dialog");
        QTest::addColumn<Outcome>("outcome");
        const Dialog accepts = Dialog::Accepts, refuses = Dialog::Refuses;
        QTest::newRow("259 bytes: saved") << 259 << Obstacle::None << false << accepts << Outcome::Saved;
        QTest::newRow("260 bytes: the dialog fails, no file")
            << 260 << Obstacle::None << false << Dialog::Fails << Outcome::NoFile;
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
    }
    void savePaths()
    {
        QFETCH(int, pathBytes);
        QFETCH(Obstacle, obstacle);
        QFETCH(bool, existing);
        QFETCH(Dialog, dialog);
        QFETCH(Outcome, outcome);
        if (obstacle == Obstacle::Device && geteuid() != 0)
            QSKIP("making a device node needs root");
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("target"));
        QVERIFY(QDir().mkpath(folder));
        const bool folderTyped = obstacle == Obstacle::FolderNameTyped || obstacle == Obstacle::FolderPathTyped;
        const QString path = folderTyped ? dir.filePath(QStringLiteral("typed"))
            : pathBytes > 0              ? testing::pathOfBytes(folder, pathBytes)
                                         : folder + QStringLiteral("/signature.bmp");
        if (pathBytes > 0)
            QCOMPARE(rt::cp936ByteCount(path), pathBytes);
        const QByteArray old("the user's old picture");
        if (existing)
            QVERIFY(writeFile(path, old));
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
        const auto answer = rt::seams::fileDialog;
        rt::seams::fileDialog = [&](QFileDialog& fileDialog) {
            const int result = answer(fileDialog);
            shownFolder = fileDialog.directory().absolutePath();
            typedName = fileDialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
            if (obstacle == Obstacle::FolderRemoved) {
                QDir(folder).removeRecursively();
            } else if (obstacle == Obstacle::FolderAppears) {
                QDir().mkpath(path);
                writeFile(path + QStringLiteral("/inside"), "inside");
            } else if (obstacle == Obstacle::FifoAppears) {
                makeNode(obstacle, path, &node);
            }
            return result;
        };

        // Another process holds the old file open and reads it only after the save.
        QProcess reader;
        if (obstacle == Obstacle::HeldOpen) {
            reader.start(QStringLiteral("/bin/sh"),
                { QStringLiteral("-c"), QStringLiteral("exec 3<\"$0\"; echo open; read go; cat <&3"), path });
            QVERIFY(reader.waitForStarted());
            QVERIFY(reader.waitForReadyRead());
            QCOMPARE(reader.readLine(), QByteArray("open\n"));
        }

        switch (obstacle) {
        case Obstacle::ReadOnlyFolder:
            // The group bits matter too: the file-system group id stays root's.
            QVERIFY(chmod(qPrintable(dir.path()), 0755) == 0);
            QVERIFY(chmod(qPrintable(folder), 0555) == 0);
            testing::unprivileged([] { SaveSignatureImage(); });
            QVERIFY(chmod(qPrintable(folder), 0755) == 0);
            break;
        case Obstacle::ReadOnlyFile:
            // The folder lets anyone make files; the file, which is root's, may be read only.
            QVERIFY(chmod(qPrintable(dir.path()), 0755) == 0);
            QVERIFY(chmod(qPrintable(folder), 0777) == 0);
            QVERIFY(chmod(qPrintable(path), 0644) == 0);
            testing::unprivileged([] { SaveSignatureImage(); });
            QVERIFY(chmod(qPrintable(folder), 0755) == 0);
            break;
        case Obstacle::FullDisk:
            testing::withFileSizeLimit(4096, [] { SaveSignatureImage(); });
            break;
        default:
            SaveSignatureImage();
        }

        QVERIFY(windowOf(ids::MainWindow) && windowOf(ids::MainWindow)->isEnabled());
        // The replace prompt, when the file exists and the dialog goes that far, or the program's own
        // warning, in Chinese, when the dialog refuses the path.
        if (dialog == Dialog::Refuses) {
            QCOMPARE(prompts.size(), 1);
            QVERIFY2(prompts.first().contains(QStringLiteral("请另选")), qPrintable(prompts.first()));
        } else {
            QCOMPARE(prompts.size(), existing && dialog != Dialog::OpensFolder ? 1 : 0);
        }
        if (dialog == Dialog::OpensFolder) {
            QCOMPARE(shownFolder, path);
            QCOMPARE(typedName, QString());
        }
        // Only a dialog that accepts the path stores it.
        QCOMPARE(ReadUnitProperty(kDialog, DialogFileName).text().value_or(Text()),
            dialog == Dialog::Accepts ? rt::fromQt(path) : Text());

        const QString name = QFileInfo(path).fileName();
        switch (outcome) {
        case Outcome::Saved:
            QVERIFY(fileShowsThePanels(path));
            QCOMPARE(entries(folder), QStringList { name });
            break;
        case Outcome::OldKept:
            QCOMPARE(readFile(path), old);
            QCOMPARE(entries(folder), QStringList { name });
            break;
        case Outcome::NodeKept: {
            struct stat after { };
            QVERIFY(::lstat(QFile::encodeName(path).constData(), &after) == 0);
            QCOMPARE(after.st_mode & S_IFMT, node.st_mode & S_IFMT);
            QCOMPARE(after.st_rdev, node.st_rdev);
            QCOMPARE(after.st_ino, node.st_ino);
            QCOMPARE(entries(folder), QStringList { name });
            break;
        }
        case Outcome::NoFile:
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
        if (obstacle == Obstacle::HeldOpen) {
            reader.write("go\n");
            reader.closeWriteChannel();
            QVERIFY(reader.waitForFinished());
            QCOMPARE(reader.readAll(), old);
        }

        // The program goes on: the next save to a plain path works.
        const QString plain = dir.filePath(QStringLiteral("plain.bmp"));
        answerDialog(plain);
        SaveSignatureImage();
        QVERIFY(fileShowsThePanels(plain));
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
            qApp->notify(windowOf(ids::MainWindow), &event);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            mainLoaded = windowOf(ids::MainWindow) != nullptr;
            mainEnabled = mainLoaded && windowOf(ids::MainWindow)->isEnabled();
        };
        if (aboutOpen) {
            // The request comes once the about window's nested loop runs.
            QTimer timer;
            QObject::connect(&timer, &QTimer::timeout, [&] {
                if (rt::Runtime::instance().innermostModal() != ids::AboutWindow)
                    return;
                timer.stop();
                requestClose();
                windowOf(ids::AboutWindow)->close();
            });
            timer.start(0);
            QVERIFY(LoadWindow({ ids::AboutWindow, ids::AboutWindowUnit }, Omitted, true));
        } else {
            requestClose();
        }
        QCOMPARE(mainLoaded, !closes);
        QCOMPARE(mainEnabled, false); // disabled under the about window, or gone
        if (!closes) {
            // Once the about window is closed, the main window is enabled and closes as usual.
            QVERIFY(windowOf(ids::MainWindow)->isEnabled());
            requestClose();
            QVERIFY(!mainLoaded);
        }
    }

private:
    QTemporaryDir m_dir;
};

MOJI_TEST_MAIN(tst_BadInput)
#include "tst_badinput.moc"
