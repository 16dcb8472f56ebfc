// The common dialog's file dialogs, built on Qt's own widget file dialog.

#include "runtime/system/file_dialog.h"

#include "runtime/seams.h"
#include "runtime/system/dialog_filter.h"
#include "runtime/system/encoding.h"
#include "runtime/system/file_access.h"
#include "runtime/units/common_dialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QStandardPaths>

#include <vector>

namespace rt {

namespace {

namespace settings = schema::CommonDlg;

enum DialogType { OpenFile = 0, SaveAs = 1 };

// The longest path the dialog hands back, in code page 936 bytes; its buffer holds one more
// byte for the terminator.
constexpr int MaxPathBytes = 259;

// Qt takes the patterns from the last bracketed part of a name filter and, with the filter
// details hidden, shows what stands before it: the description alone.
QString qtNameFilter(const FilterPair& pair)
{
    const QStringList patterns = pair.pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    return pair.description + QLatin1String(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

// The program's own warnings in a Save As dialog; each names the path that was refused.
constexpr const char* NotAFile = "%1\n不是普通文件，不能保存到这里。\n请另选一个文件名。";
constexpr const char* FileNotWritable = "%1\n你没有写入此文件的权限。\n请另选一个文件名。";
constexpr const char* FolderNotWritable = "%1\n你没有在此文件夹中新建文件的权限。\n请另选一个文件夹。";

// Qt's file dialog accepts a file in a folder that does not exist, never asks before creating a
// file, and takes any path to save to; the checks that the common dialog's options ask for, and
// the refusal of a path that cannot be saved to, are made here, before Qt's own. A refusal warns
// and leaves the dialog open, so that the user can choose again.
class CommonFileDialog : public QFileDialog {
public:
    CommonFileDialog(QWidget* parent, bool pathMustExist, bool createPrompt)
        : QFileDialog(parent)
        , m_pathMustExist(pathMustExist)
        , m_createPrompt(createPrompt)
    {
    }

    void accept() override
    {
        const QStringList files = selectedFiles();
        if (files.isEmpty()) {
            QFileDialog::accept();
            return;
        }
        const bool save = acceptMode() == QFileDialog::AcceptSave;
        if (save && openTypedFolder())
            return;
        const QFileInfo info(files.first());
        // A folder chosen in the list, or named with the default extension, is entered by Qt's accept().
        if (!info.isDir()) {
            if (m_pathMustExist && !QFileInfo(info.absolutePath()).isDir()) {
                QMessageBox::warning(this, windowTitle(),
                    QCoreApplication::translate("QFileDialog",
                        "%1\nDirectory not found.\nPlease "
                        "verify the correct directory name was given.")
                        .arg(QDir::toNativeSeparators(info.absolutePath())));
                return;
            }
            if (save && !maySaveTo(info))
                return;
            // Qt's accept() refuses a missing file itself when the file must exist.
            if (m_createPrompt && !info.exists() && fileMode() != QFileDialog::ExistingFile) {
                const auto answer = QMessageBox::question(this, windowTitle(),
                    QCoreApplication::translate("QFileDialog", "%1 does not exist.\nDo you want to create it?")
                        .arg(info.fileName()),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
                if (answer != QMessageBox::Yes)
                    return;
            }
        }
        QFileDialog::accept();
    }

private:
    // A name that names a folder as it was typed, before Qt adds the default extension, opens that
    // folder, as a file dialog does for a folder's name. Qt would save "NAME.bmp" beside the folder
    // when the name is given relative to the folder shown, and enter it when the whole path is typed.
    bool openTypedFolder()
    {
        const QString suffix = defaultSuffix();
        setDefaultSuffix(QString());
        const QStringList typed = selectedFiles();
        setDefaultSuffix(suffix);
        if (typed.isEmpty() || pathKind(typed.first()) != PathKind::Folder)
            return false;
        setDirectory(typed.first());
        if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->clear();
        return true;
    }

    // A path can be saved to when it names a regular file that the user may write, or a new name in
    // a folder where the user may make files. A folder that does not exist is left to the option
    // that checks for it.
    bool maySaveTo(const QFileInfo& info)
    {
        const QString path = info.absoluteFilePath();
        switch (pathKind(path)) {
        case PathKind::File:
            return mayWriteFile(path) || refuse(FileNotWritable, path);
        case PathKind::Missing:
            return !QFileInfo(info.absolutePath()).isDir() || mayCreateIn(info.absolutePath())
                || refuse(FolderNotWritable, info.absolutePath());
        case PathKind::Folder:
            return true;
        case PathKind::Other:
            break;
        }
        return refuse(NotAFile, path);
    }

    bool refuse(const char* text, const QString& path)
    {
        QMessageBox::warning(this, windowTitle(), QString::fromUtf8(text).arg(QDir::toNativeSeparators(path)));
        return false;
    }

    bool m_pathMustExist;
    bool m_createPrompt;
};

QString nearestFolder(QString path)
{
    while (!QFileInfo(path).isDir() && !QDir(path).isRoot())
        path = QFileInfo(path).absolutePath();
    return path;
}

// Until a file has been chosen, the dialog opens in the user's folder for pictures, or at home
// when there is none: never in the program's own folder, the working folder.
QString userPictureFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return !pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

// Every file dialog runs here, so that a test can answer it instead of the user.
int runFileDialog(QFileDialog& dialog)
{
    return seams::fileDialog ? seams::fileDialog(dialog) : dialog.exec();
}

void configure(QFileDialog& dialog, const CommonDlgUnit& unit)
{
    auto text = [&](const SettingEntry& entry) { return toQt(unit.setting(entry).text().value_or(Text())); };
    auto option = [&](const SettingEntry& entry) { return unit.setting(entry).toBool(); };
    const bool save = unit.setting(settings::dialogType).toInt() == SaveAs;

    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // File must exist governs the Open dialog only; a Save As dialog accepts new names.
    dialog.setFileMode(!save && option(settings::fileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !option(settings::overwritePrompt));
    dialog.setOption(QFileDialog::HideNameFilterDetails);

    if (const QString title = text(settings::title); !title.isEmpty())
        dialog.setWindowTitle(title);

    const std::vector<FilterPair> pairs = splitFilter(text(settings::filter));
    if (!pairs.empty()) {
        QStringList filters;
        for (const FilterPair& pair : pairs)
            filters += qtNameFilter(pair);
        dialog.setNameFilters(filters);
        const int index = unit.setting(settings::filterIndex).toInt();
        dialog.selectNameFilter(filters.at(index < 0 || index >= filters.size() ? 0 : index));
    }

    if (const QString suffix = text(settings::defaultExtension); !suffix.isEmpty())
        dialog.setDefaultSuffix(suffix);
    const QString folder = text(settings::initialFolder);
    const QString name = text(settings::fileName);
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    else if (!QDir::isAbsolutePath(name))
        dialog.setDirectory(userPictureFolder());
    // A file name with a folder in it opens the dialog in that folder, whatever the initial folder says.
    if (!name.isEmpty()) {
        const QString initial = cp936Truncate(name, MaxPathBytes);
        // Qt keeps a path whole only below the folder shown; for a file in a folder that does not
        // exist, the nearest folder above it that does is shown.
        if (QDir::isAbsolutePath(initial))
            dialog.setDirectory(nearestFolder(QFileInfo(initial).absolutePath()));
        dialog.selectFile(initial);
    }
}

} // namespace

bool openFileDialog(CommonDlgUnit& unit)
{
    const int type = unit.setting(settings::dialogType).toInt();
    // The font and help dialog types are not used by any window.
    if (type != OpenFile && type != SaveAs)
        return false;

    // The dialog belongs to the unit's window, which it blocks while it runs; the guard notices
    // a dialog destroyed with its window inside the loop.
    QPointer<CommonFileDialog> dialog = new CommonFileDialog(unit.widget()->window(),
        unit.setting(settings::pathMustExist).toBool(), unit.setting(settings::createPrompt).toBool());
    dialog->setWindowModality(Qt::WindowModal);
    configure(*dialog, unit);

    const int result = runFileDialog(*dialog);
    if (!dialog)
        return false;
    const QStringList files = dialog->selectedFiles();
    delete dialog;
    if (result != QDialog::Accepted || files.isEmpty())
        return false;

    const QString path = QDir::toNativeSeparators(QFileInfo(files.first()).absoluteFilePath());
    // A longer path does not fit the dialog's buffer: the dialog fails and keeps the old name.
    if (cp936ByteCount(path) > MaxPathBytes)
        return false;
    unit.write(settings::fileName.number, fromQt(path));
    if (!unit.setting(settings::keepCurrentFolder).toBool())
        QDir::setCurrent(QFileInfo(path).absolutePath());
    return true;
}

} // namespace rt
