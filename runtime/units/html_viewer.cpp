#include "runtime/units/html_viewer.h"

#include "runtime/browser/engine.h"
#include "runtime/seams.h"
#include "runtime/system/encoding.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>

namespace rt {

namespace {

namespace settings = schema::HtmlViewer;

} // namespace

void browserLibraryEnd()
{
    endBrowserEngine();
}

bool HtmlViewerUnit::controlAvailable()
{
    if (seams::failBrowserControl || !browserEngineInstalled())
        return false;
    // QtWebEngine renders in a helper process and aborts the program when it cannot find it,
    // so the box looks for it first, where QtWebEngine itself looks.
    const QByteArray fromEnvironment = qgetenv("QTWEBENGINEPROCESS_PATH");
    if (!fromEnvironment.isEmpty())
        return QFileInfo(QString::fromLocal8Bit(fromEnvironment)).isExecutable();
    const QString name = QStringLiteral("QtWebEngineProcess");
    for (const QString& folder :
        { QCoreApplication::applicationDirPath(), QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) })
        if (QFileInfo(QDir(folder).filePath(name)).isExecutable())
            return true;
    return false;
}

// The box takes the focus until its view exists, then hands it to the view and its page.
HtmlViewerUnit::HtmlViewerUnit(const UnitTemplate& t, WindowId window, QWidget* parent)
    : UnitWidget(t, window, parent, Qt::ClickFocus)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_zoom = t.setting(settings::textZoom).toInt();
    m_offline = t.setting(settings::offline).toBool();
    m_silent = t.setting(settings::silent).toBool();
    m_address = t.setting(settings::address).text().value_or(Text());
}

HtmlViewerUnit::~HtmlViewerUnit()
{
    // The page must go before the profile it belongs to.
    delete m_view;
}

void HtmlViewerUnit::paintEvent(QPaintEvent* event)
{
    QPainter(this).fillRect(event->rect(), Qt::white);
    // The control starts once this paint has reached the screen with the rest of the window.
    if (!m_startRequested) {
        m_startRequested = true;
        QTimer::singleShot(0, this, &HtmlViewerUnit::startControl);
    }
}

void HtmlViewerUnit::startControl()
{
    const BrowserEngine* engine = browserEngine();
    if (!engine)
        return;
    m_view = engine->makeView(this);
    m_view->setGeometry(rect());
    m_view->setFocusPolicy(focusPolicy());
    const bool hadFocus = hasFocus();
    setFocusProxy(m_view);
    setFocusPolicy(Qt::NoFocus);
    applyZoom();
    if (!m_address.empty())
        applyAddress();
    m_view->show();
    if (hadFocus)
        m_view->setFocus(Qt::OtherFocusReason);
}

void HtmlViewerUnit::applyZoom()
{
    static const double factors[] = { 0.6, 0.8, 1.0, 1.2, 1.4 };
    if (m_view)
        browserEngine()->setZoomFactor(m_view, factors[std::clamp(m_zoom, 0, 4)]);
}

void HtmlViewerUnit::applyAddress()
{
    if (m_view)
        browserEngine()->setUrl(m_view, QUrl(toQt(m_address)));
}

void HtmlViewerUnit::resizeEvent(QResizeEvent* event)
{
    if (m_view)
        m_view->setGeometry(QRect(QPoint(0, 0), event->size()));
}

Value HtmlViewerUnit::read(int property)
{
    switch (property) {
    case settings::textZoom.number:
        return m_zoom;
    case settings::offline.number:
        return m_offline;
    case settings::silent.number:
        return m_silent;
    case settings::address.number:
        return m_address;
    default:
        return Unit::read(property);
    }
}

void HtmlViewerUnit::write(int property, const Value& value)
{
    switch (property) {
    case settings::textZoom.number:
        m_zoom = value.toInt();
        applyZoom();
        break;
    case settings::offline.number:
        m_offline = value.toBool();
        break;
    case settings::silent.number:
        m_silent = value.toBool();
        break;
    case settings::address.number:
        m_address = value.text().value_or(Text());
        applyAddress();
        break;
    default:
        Unit::write(property, value);
    }
}

} // namespace rt
