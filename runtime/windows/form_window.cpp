#include "runtime/windows/form_window.h"

#include "runtime/core/runtime.h"
#include "runtime/drawing/fonts.h"
#include "runtime/system/encoding.h"
#include "runtime/units/button.h"
#include "runtime/windows/frame_metrics.h"
#include "runtime/windows/modal.h"
#include "runtime/windows/taskbar.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

#include <algorithm>

namespace rt {

namespace {

namespace settings = schema::Window;

} // namespace

FormWindow::FormWindow(const WindowTemplate& tmpl, QWidget* owner)
    : QWidget(owner, Qt::Window)
    , Unit(tmpl.window, tmpl.id)
    , m_window(tmpl)
{
    const UnitTemplate& w = tmpl.window;
    const int border = w.setting(settings::border).toInt();
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
    if (border == 0)
        flags |= Qt::FramelessWindowHint;
    else if (hasTitleBar())
        flags |= Qt::WindowTitleHint;
    if (w.setting(settings::controlBox).toBool())
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    m_minBox = w.setting(settings::minBox).toBool();
    if (m_minBox)
        flags |= Qt::WindowMinimizeButtonHint;
    if (w.setting(settings::maxBox).toBool())
        flags |= Qt::WindowMaximizeButtonHint;
    setWindowFlags(flags);
    setWindowTitle(toQt(w.setting(settings::title).text().value_or(Text())));
    setFont(makeFont(defaultGuiLogFont()));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, toQColor(w.setting(settings::backgroundColour).toColour()));
    pal.setColor(QPalette::Button, ButtonFace);
    setPalette(pal);
    setAutoFillBackground(true);
    // Every border of the templates is a fixed one; the window is never resized by the user.
    setFixedSize(clientSizeFor(QSize(w.width, w.height), border, hasTitleBar()));
    if (w.disabled)
        setEnabled(false);
    // A window shortcut sees Esc before the focused unit does, so it closes the window wherever
    // the focus is, the page of a web-browser box included.
    if (w.setting(settings::escClosesWindow).toBool()) {
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        escape->setContext(Qt::WindowShortcut);
        connect(escape, &QShortcut::activated, this, &QWidget::close);
    }
}

FormWindow::~FormWindow() = default;

bool FormWindow::hasTitleBar() const
{
    const UnitTemplate& w = m_window.window;
    return w.setting(settings::border).toInt() != 0
        && (!w.setting(settings::title).text().value_or(Text()).empty() || w.setting(settings::controlBox).toBool());
}

void FormWindow::addUnit(Unit* unit)
{
    m_units.push_back(unit);
    m_byId[unit->ref().unit] = unit;
}

Unit* FormWindow::findUnit(UnitId id)
{
    if (id == ref().unit)
        return this;
    auto it = m_byId.find(id);
    return it == m_byId.end() ? nullptr : it->second;
}

Value FormWindow::read(int property)
{
    const int border = m_window.window.setting(settings::border).toInt();
    switch (property) {
    case PropLeft:
        return frameGeometry().x();
    case PropTop:
        return frameGeometry().y();
    case PropWidth:
        return outerSizeFor(size(), border, hasTitleBar()).width();
    case PropHeight:
        return outerSizeFor(size(), border, hasTitleBar()).height();
    case settings::title.number:
        return fromQt(windowTitle());
    default:
        return Unit::read(property);
    }
}

void FormWindow::write(int property, const Value& value)
{
    if (property == settings::title.number) {
        setWindowTitle(toQt(value.text().value_or(Text())));
        return;
    }
    Unit::write(property, value);
}

void FormWindow::move(Arg<int> left, Arg<int> top, Arg<int> width, Arg<int> height)
{
    const int border = m_window.window.setting(settings::border).toInt();
    const QSize outer = outerSizeFor(size(), border, hasTitleBar());
    const QPoint pos = frameGeometry().topLeft();
    const QPoint nextPos(left.value_or(pos.x()), top.value_or(pos.y()));
    const QSize nextOuter(
        width && *width != -1 ? *width : outer.width(), height && *height != -1 ? *height : outer.height());
    if (nextPos == pos && nextOuter == outer)
        return;
    setFixedSize(clientSizeFor(nextOuter, border, hasTitleBar()));
    QWidget::move(nextPos);
}

void FormWindow::showAsLoaded()
{
    const UnitTemplate& w = m_window.window;
    const int position = w.setting(settings::position).toInt();
    const QSize outer(w.width, w.height);
    const QScreen* screen = QGuiApplication::primaryScreen();
    QPoint place(w.left, w.top);
    if (position == 1) {
        // Centred by the outer size on the primary screen, each quotient truncated toward zero.
        const QSize size = screen->size();
        place = QPoint((size.width() - outer.width()) / 2, (size.height() - outer.height()) / 2);
    }
    // A window larger than the screen would be centred with its title bar above the top edge,
    // where it can be neither seen nor dragged: the frame's top-left is kept inside the area
    // that the desktop leaves to windows. A window that fits is not moved.
    const QRect available = screen->availableGeometry();
    place.setX(std::clamp(place.x(), available.left(), std::max(available.left(), available.right())));
    place.setY(std::clamp(place.y(), available.top(), std::max(available.top(), available.bottom())));
    QWidget::move(place);
    // An owned window (its owner is the runtime's hidden window) has no taskbar entry of its own;
    // the window manager reads that when the window is first mapped.
    if (parentWidget())
        keepOffTaskbar(*this);
    if (position == 2)
        showMinimized();
    else if (position == 3)
        showMaximized();
    else
        show();
    raise();
    activateWindow();
    if (!m_firstFocusGiven) {
        m_firstFocusGiven = true;
        const auto sequence = tabSequence();
        if (!sequence.empty())
            sequence.front()->widget()->setFocus(Qt::TabFocusReason);
    }
}

void FormWindow::setWindowEnabled(bool enabled)
{
    // Qt takes the focus away from a window that is disabled; the unit that had it is kept so
    // that it gets the focus back when the window becomes active again.
    if (!enabled && isEnabled())
        m_focusWhileDisabled = focusWidget();
    setEnabled(enabled);
    if (enabled && m_focusWhileDisabled) {
        m_focusWhileDisabled->setFocus(Qt::ActiveWindowFocusReason);
        m_focusWhileDisabled = nullptr;
    }
}

std::vector<Unit*> FormWindow::tabSequence() const
{
    std::vector<Unit*> sequence;
    for (Unit* u : m_units)
        if (u->tabStop() && u->widget()->isVisibleTo(const_cast<FormWindow*>(this))
            && u->widget()->isEnabledTo(const_cast<FormWindow*>(this)))
            sequence.push_back(u);
    std::stable_sort(sequence.begin(), sequence.end(), [](Unit* a, Unit* b) { return a->tabOrder() < b->tabOrder(); });
    return sequence;
}

Unit* FormWindow::unitOfFocus() const
{
    const QWidget* focus = focusWidget();
    for (Unit* u : m_units)
        if (focus && (u->widget() == focus || u->widget()->isAncestorOf(focus)))
            return u;
    return nullptr;
}

bool FormWindow::focusNextPrevChild(bool next)
{
    const auto sequence = tabSequence();
    if (sequence.empty())
        return true;
    auto it = std::find(sequence.begin(), sequence.end(), unitOfFocus());
    std::size_t index = 0;
    if (it == sequence.end())
        index = next ? 0 : sequence.size() - 1;
    else if (next)
        index = (std::size_t(it - sequence.begin()) + 1) % sequence.size();
    else
        index = (std::size_t(it - sequence.begin()) + sequence.size() - 1) % sequence.size();
    sequence[index]->widget()->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void FormWindow::keyPressEvent(QKeyEvent* event)
{
    const UnitTemplate& w = m_window.window;
    switch (event->key()) {
    case Qt::Key_Escape:
        // With Esc closes the window on, the window's shortcut has taken the key already.
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        if (w.setting(settings::enterMovesFocus).toBool()) {
            focusNextPrevChild(true);
            return;
        }
        // The focused default button is clicked, else the first default button in stored order.
        auto isDefaultButton = [](Unit* u) {
            const auto* button = dynamic_cast<const ButtonUnit*>(u);
            return button && button->isDefaultButton();
        };
        Unit* target = isDefaultButton(unitOfFocus()) ? unitOfFocus() : nullptr;
        for (auto it = m_units.rbegin(); !target && it != m_units.rend(); ++it)
            if (isDefaultButton(*it))
                target = *it;
        if (target)
            if (auto* button = qobject_cast<QAbstractButton*>(target->widget()))
                button->click();
        return;
    }
    default:
        QWidget::keyPressEvent(event);
    }
}

void FormWindow::closeEvent(QCloseEvent* event)
{
    // The window manager still offers to close a window that a modal window has disabled; the
    // request is refused, as every other input to a disabled window is.
    if (event->spontaneous() && !isEnabled()) {
        event->ignore();
        return;
    }
    windowClosing(ref().window);
    event->accept();
    deleteLater();
}

bool FormWindow::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        LoadedWindow* self = Runtime::instance().findLoaded(ref().window);
        if (self && !isEnabled() && !self->hasParent && self->activatedOnce) {
            passActivationToModal();
        }
        if (self)
            self->activatedOnce = true;
    }
    return QWidget::event(event);
}

void FormWindow::changeEvent(QEvent* event)
{
    // A window manager may offer to minimise a window whatever its hints say (openbox does). A
    // window whose template turns the min box off cannot be minimised: the minimise is undone at
    // once, from the event loop, once the window system has finished with the state change.
    if (event->type() == QEvent::WindowStateChange && !m_minBox && isMinimized())
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (isMinimized())
                    showNormal();
            },
            Qt::QueuedConnection);
    QWidget::changeEvent(event);
}

void FormWindow::passActivationToModal()
{
    for (LoadedWindow* w : Runtime::instance().loadedWindows())
        if (w->window && !w->hasParent && w->modal && w->window->isVisible() && w->window->isEnabled()) {
            // A minimised modal window is restored, as loading it again would do; the window
            // manager then brings it forward.
            if (w->window->isMinimized())
                w->window->showNormal();
            w->window->raise();
            w->window->activateWindow();
            return;
        }
}

} // namespace rt
