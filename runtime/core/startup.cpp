#include "runtime/core/startup.h"

#include "platform/program.h"
#include "runtime/core/runtime.h"
#include "runtime/drawing/fonts.h"
#include "runtime/errors/fatal.h"
#include "runtime/seams.h"
#include "runtime/units/html_viewer.h"
#include "runtime/windows/loader.h"
#include "runtime/windows/outside_destroy.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QTranslator>

#include <cstdio>

namespace rt {

namespace {

bool g_librariesStarted = false;

// The four support libraries of the form runtime; only the web-browser box's keeps state.
void startSupportLibraries()
{
    if (g_librariesStarted)
        return;
    g_librariesStarted = true;
    installSystemFaceSubstitutes();
}

// Qt's own dialogs and prompts (the Save As dialog, its replace prompt) speak the user's language,
// as the desktop's own do; the program's texts are its own and need no translation.
void installQtTranslation()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

void endSupportLibraries()
{
    if (!g_librariesStarted)
        return;
    g_librariesStarted = false;
    browserLibraryEnd();
}

} // namespace

void setProgram(const ProgramDescription& program)
{
    Runtime::instance().setProgram(&program);
}

int runExitProcessing(int exitCode)
{
    Runtime& runtime = Runtime::instance();
    runtime.holdEventsForGood();
    runtime.releaseWindows();
    runtime.releaseTemplates();
    runtime.runExitRoutines();
    endSupportLibraries();
    releaseHiddenWindow();
    return exitCode;
}

namespace seams {

std::function<void(const QString&)> fatalBox;
std::function<void(int)> fatalExit;
std::function<int(QFileDialog&)> fileDialog;
bool failBrowserControl = false;
std::function<bool(const QUrl&)> urlOpener;

void resetRuntime()
{
    Runtime::instance().releaseWindows();
    Runtime::instance().reset();
    releaseHiddenWindow();
}

} // namespace seams

void startRuntime()
{
    // Memory for texts and lists: a failure to obtain it is reported from here on.
    prepareMemoryFaultReport();
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    // The program ends when its last loaded window is destroyed, not when Qt sees no window shown.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    installQtTranslation();
    watchWindowsDestroyedOutside();
    startSupportLibraries();
    std::string why;
    if (!Runtime::instance().readTemplates(&why)) {
        std::fprintf(stderr, "window templates: %s\n", why.c_str());
        reportFatal(0, QString::fromUtf8(messages::TemplatesUnreadable));
    }
    // A window whose template stores no icon shows the program's own.
    QIcon icon;
    for (std::string_view image : Runtime::instance().program()->icons)
        icon.addPixmap(QPixmap::fromImage(
            QImage::fromData(QByteArray::fromRawData(image.data(), qsizetype(image.size())), "XPM")));
    QGuiApplication::setWindowIcon(icon);
}

void loadStartWindow(WindowId window)
{
    const WindowTemplate* tmpl = Runtime::instance().findTemplate(window);
    bool loaded = false;
    if (tmpl)
        loadFromTemplate(*tmpl, nullptr, false, &loaded);
    if (!loaded)
        reportFatal(0, QString::fromUtf8(messages::StartWindowFailed));
}

void runMessageLoop()
{
    Runtime& runtime = Runtime::instance();
    runtime.enterMainLoop();
    if (runtime.loadedWindows().empty() || runtime.quitRequested())
        return;
    QEventLoop loop;
    runtime.pushLoop(&loop);
    loop.exec();
    runtime.popLoop();
}

} // namespace rt
