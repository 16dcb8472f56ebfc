#pragma once
// The web engine behind the web-browser boxes. It is a module of its own, loaded when the first
// box starts its control, right after that box's window has first been painted: loading the
// engine and preparing its OpenGL share context take longer than everything else the program does
// before its main window shows, and nothing in that window needs them to be drawn.

class QUrl;
class QWidget;

namespace rt {

/// What the engine module offers: plain functions, so that the module shares no class layout
/// with the runtime that loads it.
struct BrowserEngine {
    /// A web view with its own page in the boxes' shared off-the-record profile, a child of parent.
    QWidget* (*makeView)(QWidget* parent);
    void (*setZoomFactor)(QWidget* view, double factor);
    void (*setUrl)(QWidget* view, const QUrl& url);
    /// Releases the shared profile; every view must be gone.
    void (*end)();
};

/// True when the engine module is where the runtime loads it from.
bool browserEngineInstalled();
/// The engine, loaded on the first call; null when the module cannot be loaded.
const BrowserEngine* browserEngine();
/// Ends the engine if it was loaded.
void endBrowserEngine();

} // namespace rt

/// The module's one entry point.
extern "C" const rt::BrowserEngine* mojiBrowserEngine();
