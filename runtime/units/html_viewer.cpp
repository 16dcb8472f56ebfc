#include "runtime/units/html_viewer.h"

#include "runtime/seams.h"
#include "runtime/system/encoding.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPointer>
#include <QResizeEvent>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace rt {

namespace {

enum ViewerSetting { TextZoom = 8, Offline = 9, Silent = 10, Address = 11 };

QPointer<QWebEngineProfile> g_profile;

// The program keeps nothing on disk: every box shares one off-the-record profile.
QWebEngineProfile* profile()
{
    if (!g_profile)
        g_profile = new QWebEngineProfile(QCoreApplication::instance());
    return g_profile;
}

} // namespace

void browserLibraryEnd()
{
    delete g_profile.data();
}

bool HtmlViewerUnit::controlAvailable()
{
    if (seams::failBrowserControl)
        return false;
    // QtWebEngine renders in a helper process and aborts the program when it cannot find it,
    // so the box looks for it first, where QtWebEngine itself looks.
    const QByteArray fromEnvironment = qgetenv("QTWEBENGINEPROCESS_PATH");
    if (!fromEnvironment.isEmpty())
        return QFileInfo(QString::fromLocal8Bit(fromEnvironment)).isExecutable();
    const QString name = QStringLiteral("QtWebEngineProcess");
    for (const QString& folder : {QCoreApplication::applicationDirPath(),
                                  QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath)})
        if (QFileInfo(QDir(folder).filePath(name)).isExecutable())
            return true;
    return false;
}

HtmlViewerUnit::HtmlViewerUnit(const UnitTemplate& t, WindowId window, QWidget* parent) : QWidget(parent), Unit(t, window)
{
    hide();
    setGeometry(t.left, t.top, std::max(0, t.width), std::max(0, t.height));
    setFocusPolicy(Qt::NoFocus);
    m_zoom = t.setting(TextZoom, 2).toInt();
    m_offline = t.setting(Offline, false).toBool();
    m_silent = t.setting(Silent, false).toBool();
    m_address = t.setting(Address).text().value_or(Text());
    m_view = new QWebEngineView(this);
    m_view->setPage(new QWebEnginePage(profile(), m_view));
    m_view->setGeometry(rect());
    // The box takes the focus for its view, which hands it to the page.
    m_view->setFocusPolicy(t.tabStop ? Qt::StrongFocus : Qt::ClickFocus);
    setFocusProxy(m_view);
    applyZoom();
    if (!m_address.empty())
        m_view->setUrl(QUrl(toQt(m_address)));
}

HtmlViewerUnit::~HtmlViewerUnit()
{
    // The page must go before the profile it belongs to.
    delete m_view;
}

void HtmlViewerUnit::applyZoom()
{
    static const double factors[] = {0.6, 0.8, 1.0, 1.2, 1.4};
    m_view->setZoomFactor(factors[std::clamp(m_zoom, 0, 4)]);
}

void HtmlViewerUnit::resizeEvent(QResizeEvent* event)
{
    m_view->setGeometry(QRect(QPoint(0, 0), event->size()));
}

Value HtmlViewerUnit::read(int property)
{
    switch (property) {
    case TextZoom:
        return m_zoom;
    case Offline:
        return m_offline;
    case Silent:
        return m_silent;
    case Address:
        return m_address;
    default:
        return Unit::read(property);
    }
}

void HtmlViewerUnit::write(int property, const Value& value)
{
    switch (property) {
    case TextZoom:
        m_zoom = value.toInt();
        applyZoom();
        break;
    case Offline:
        m_offline = value.toBool();
        break;
    case Silent:
        m_silent = value.toBool();
        break;
    case Address:
        m_address = value.text().value_or(Text());
        m_view->setUrl(QUrl(toQt(m_address)));
        break;
    default:
        Unit::write(property, value);
    }
}

} // namespace rt
