#pragma once
// Narrow seams through which tests steer the runtime; the shipped program sets none of them.

#include <QString>
#include <QUrl>

#include <cstddef>
#include <functional>

class QFileDialog;

namespace rt::seams {

/// When set, called with the text instead of showing the fatal error box; returning closes it.
extern std::function<void(const QString& text)> fatalBox;
/// When set, called instead of ending the process after a fatal error (a test may throw from it).
extern std::function<void(int exitCode)> fatalExit;
/// When set, called with the configured file dialog instead of running it; returns its result.
extern std::function<int(QFileDialog& dialog)> fileDialog;
/// When set, the web-browser control cannot be created.
extern bool failBrowserControl;
/// When set, called instead of the desktop's URL opener.
extern std::function<bool(const QUrl& url)> urlOpener;

/// When not 0, the next allocation of at least this many bytes on the user-interface thread
/// fails as if the memory could not be obtained; the seam is then 0 again.
extern std::size_t failAllocationOfAtLeast;
/// When set, told of every block that operator new hands out on the user-interface thread; it must
/// not allocate itself.
extern void (*allocationObserver)(std::size_t size, const void* block);

/// Puts the runtime back into its state before start-up, so that one test process can start it again.
void resetRuntime();

} // namespace rt::seams
