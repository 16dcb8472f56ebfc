// The common dialog's file dialogs, built on Qt's own widget file dialog.

#include "platform/system.h"
#include "runtime/core/runtime.h"
#include "runtime/seams.h"
#include "runtime/system/dialog_filter.h"
#include "runtime/system/encoding.h"
#include "runtime/units/basic_units.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>

#include <vector>

namespace rt {

namespace {

enum DialogSetting {
    Type = 8,
    Title = 9,
    FileName = 10,
    Filter = 11,
    FilterIndex = 12,
    InitialFolder = 13,
    DefaultExtension = 14,
    CreatePrompt = 15,
    FileMustExist = 16,
    OverwritePrompt = 17,
    PathMustExist = 18,
    KeepCurrentFolder = 19,
};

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

// Qt's file dialog accepts a file in a folder that does not exist and never asks before creating
// a file; the two checks that the common dialog's options ask for are made here, before Qt's own.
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
        const QFileInfo info(files.first());
        // A folder typed as the name is entered by Qt's accept().
        if (!info.isDir()) {
            if (m_pathMustExist && !QFileInfo(info.absolutePath()).isDir()) {
                QMessageBox::warning(this, windowTitle(),
                    QCoreApplication::translate("QFileDialog",
                        "%1\nDirectory not found.\nPlease "
                        "verify the correct directory name was given.")
                        .arg(QDir::toNativeSeparators(info.absolutePath())));
                return;
            }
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
    bool m_pathMustExist;
    bool m_createPrompt;
};

// Every file dialog runs here, so that a test can answer it instead of the user.
int runFileDialog(QFileDialog& dialog)
{
    return seams::fileDialog ? seams::fileDialog(dialog) : dialog.exec();
}

void configure(QFileDialog& dialog, const CommonDlgUnit& unit)
{
    auto text = [&](int number) { return toQt(unit.setting(number).text().value_or(Text())); };
    auto option = [&](int number) { return unit.setting(number).toBool(); };
    const bool save = unit.setting(Type).toInt() == SaveAs;

    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // File must exist governs the Open dialog only; a Save As dialog accepts new names.
    dialog.setFileMode(!save && option(FileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !option(OverwritePrompt));
    dialog.setOption(QFileDialog::HideNameFilterDetails);

    if (const QString title = text(Title); !title.isEmpty())
        dialog.setWindowTitle(title);

    const std::vector<FilterPair> pairs = splitFilter(text(Filter));
    if (!pairs.empty()) {
        QStringList filters;
        for (const FilterPair& pair : pairs)
            filters += qtNameFilter(pair);
        dialog.setNameFilters(filters);
        const int index = unit.setting(FilterIndex).toInt();
        dialog.selectNameFilter(filters.at(index < 0 || index >= filters.size() ? 0 : index));
    }

    if (const QString suffix = text(DefaultExtension); !suffix.isEmpty())
        dialog.setDefaultSuffix(suffix);
    if (const QString folder = text(InitialFolder); !folder.isEmpty())
        dialog.setDirectory(folder);
    // A file name with a folder in it opens the dialog in that folder, whatever the initial folder says.
    if (const QString name = text(FileName); !name.isEmpty())
        dialog.selectFile(cp936Truncate(name, MaxPathBytes));
}

} // namespace

} // namespace rt

bool DialogOpen(UnitRef dialogRef)
{
    auto* unit = dynamic_cast<rt::CommonDlgUnit*>(&rt::Runtime::instance().unit(dialogRef));
    Q_ASSERT_X(unit, "DialogOpen", "the unit is not a common dialog");
    if (!unit)
        return false;
    const int type = unit->setting(rt::Type).toInt();
    // The font and help dialog types are not used by any window.
    if (type != rt::OpenFile && type != rt::SaveAs)
        return false;

    // The dialog belongs to the unit's window, which it blocks while it runs; the guard notices
    // a dialog destroyed with its window inside the loop.
    QPointer<rt::CommonFileDialog> dialog = new rt::CommonFileDialog(
        unit->widget()->window(), unit->setting(rt::PathMustExist).toBool(), unit->setting(rt::CreatePrompt).toBool());
    dialog->setWindowModality(Qt::WindowModal);
    rt::configure(*dialog, *unit);

    const int result = rt::runFileDialog(*dialog);
    if (!dialog)
        return false;
    const QStringList files = dialog->selectedFiles();
    delete dialog;
    if (result != QDialog::Accepted || files.isEmpty())
        return false;

    const QString path = QDir::toNativeSeparators(QFileInfo(files.first()).absoluteFilePath());
    // A longer path does not fit the dialog's buffer: the dialog fails and keeps the old name.
    if (rt::cp936ByteCount(path) > rt::MaxPathBytes)
        return false;
    unit->write(rt::FileName, rt::fromQt(path));
    if (!unit->setting(rt::KeepCurrentFolder).toBool())
        QDir::setCurrent(QFileInfo(path).absolutePath());
    return true;
}
