// The engine module of the web-browser boxes: the only code that links QtWebEngine.

#include "runtime/browser/engine.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQuickWindow>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {

QPointer<QWebEngineProfile> g_profile;

QWidget* makeView(QWidget* parent)
{
    if (!g_profile) {
        // A view draws through Qt Quick. With its software renderer the view paints into its
        // window like any other widget; drawn through OpenGL, it would make Qt destroy and make
        // anew the native window of a window already shown, which the user sees as the window
        // vanishing and coming back.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        // The program keeps nothing on disk: every box shares one off-the-record profile.
        g_profile = new QWebEngineProfile(QCoreApplication::instance());
    }
    auto* view = new QWebEngineView(parent);
    view->setPage(new QWebEnginePage(g_profile, view));
    return view;
}

void setZoomFactor(QWidget* view, double factor)
{
    static_cast<QWebEngineView*>(view)->setZoomFactor(factor);
}

void setUrl(QWidget* view, const QUrl& url)
{
    static_cast<QWebEngineView*>(view)->setUrl(url);
}

void end()
{
    delete g_profile.data();
}

const rt::BrowserEngine Engine { makeView, setZoomFactor, setUrl, end };

} // namespace

extern "C" Q_DECL_EXPORT const rt::BrowserEngine* mojiBrowserEngine()
{
    return &Engine;
}
