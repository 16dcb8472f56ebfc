#include "runtime/browser/engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QOpenGLContext>

#include <cstdio>

// QtGui's setter of the process-wide OpenGL share context, which QtWebEngine reads when it starts.
// The application object makes that context itself only when asked before it is constructed,
// which would make every start of the program wait for OpenGL; QtWebEngine declares it the same way.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace rt {

namespace {

const char ModuleName[] = "libmoji_browser.so";

const BrowserEngine* g_engine = nullptr;
bool g_loadTried = false;

// Beside the executable first, as a copied program finds it; then where the build put it.
QString modulePath()
{
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(ModuleName));
    if (QFileInfo::exists(beside))
        return beside;
    return QStringLiteral(MOJI_BROWSER_MODULE);
}

void deleteShareContext()
{
    delete QOpenGLContext::globalShareContext();
    qt_gl_set_global_share_context(nullptr);
}

// The share context that the application object would have made at its start. Its routine is
// registered before the engine registers its own, so that it runs after the engine has ended.
void makeShareContext()
{
    if (QOpenGLContext::globalShareContext())
        return;
    auto* context = new QOpenGLContext;
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
    qt_gl_set_global_share_context(context);
    qAddPostRoutine(deleteShareContext);
}

} // namespace

bool browserEngineInstalled()
{
    return QFileInfo(modulePath()).isFile();
}

const BrowserEngine* browserEngine()
{
    if (g_loadTried)
        return g_engine;
    g_loadTried = true;
    makeShareContext();
    // The library is never unloaded: the engine's threads live until the process ends.
    QLibrary module(modulePath());
    auto entry = reinterpret_cast<const BrowserEngine* (*)()>(module.resolve("mojiBrowserEngine"));
    if (entry)
        g_engine = entry();
    else
        std::fprintf(stderr, "web engine: %s\n", qPrintable(module.errorString()));
    return g_engine;
}

void endBrowserEngine()
{
    if (g_engine)
        g_engine->end();
}

} // namespace rt
