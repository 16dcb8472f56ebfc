#pragma once
// The form runtime's process-wide state: templates, loaded windows, event hold-back, loops.

#include "platform/program.h"
#include "platform/types.h"
#include "runtime/templates/template_model.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QEventLoop;

namespace rt {

class FormWindow;
class Unit;

/// A window loaded from a template, with the runtime's records of it.
struct LoadedWindow {
    const WindowTemplate* tmpl = nullptr;
    QPointer<FormWindow> window;
    bool hasParent = false;
    bool modal = false;
    /// The windows that this window's modal load disabled, with whether each was enabled before.
    std::vector<std::pair<WindowId, bool>> disabledWindows;
    /// The nested loop of this window's modal load, while it runs.
    QEventLoop* modalLoop = nullptr;
    bool activatedOnce = false;
};

class Runtime {
public:
    static Runtime& instance();

    /// The program that the runtime runs, as it was handed over (rt::setProgram).
    void setProgram(const ProgramDescription* program) { m_program = program; }
    const ProgramDescription* program() const { return m_program; }
    /// Reads and checks the program's templates; false with a reason when there is no program or
    /// one of its templates cannot be read.
    bool readTemplates(std::string* error);
    const WindowTemplate* findTemplate(WindowId id) const;
    void releaseTemplates();

    // Exit routines.
    void addExitRoutine(void (*routine)());
    void runExitRoutines();
    void dropExitRoutines();

    // Unit events: held back while windows are built, and for good at exit or on a fatal error.
    void holdEvents() { ++m_holdCount; }
    void releaseEvents() { --m_holdCount; }
    void holdEventsForGood() { m_heldForGood = true; }
    bool eventsHeld() const { return m_holdCount > 0 || m_heldForGood; }
    /// Raises a unit event: calls the handler the template binds to it, unless events are held.
    void raiseEvent(WindowId window, UnitId unit, int event);

    // Loaded windows, in the order of the program's window table.
    LoadedWindow* findLoaded(WindowId id);
    std::vector<LoadedWindow*> loadedWindows();
    LoadedWindow& addLoaded(const WindowTemplate* tmpl);
    /// Called once a loaded window's top-level widget has been destroyed.
    void windowDestroyed(WindowId id);
    /// The unit of a loaded window; a unit of a window that is not loaded is a fatal error.
    Unit& unit(UnitRef ref);
    Unit* findUnit(UnitRef ref);

    // Loops and the quit request.
    void enterMainLoop();
    bool quitRequested() const { return m_quitRequested; }
    void postQuitRequest();
    void pushLoop(QEventLoop* loop) { m_loops.push_back(loop); }
    void popLoop() { m_loops.pop_back(); }
    /// The running loops, outermost first.
    const std::vector<QEventLoop*>& loops() const { return m_loops; }
    WindowId innermostModal() const { return m_innermostModal; }
    void setInnermostModal(WindowId id) { m_innermostModal = id; }

    /// Releases the records of every loaded window, destroying any that is left.
    void releaseWindows();
    /// Back to the state before start-up (for tests that start the runtime more than once).
    void reset() { *this = Runtime(); }

private:
    Runtime() = default;
    Runtime(Runtime&&) = default;
    Runtime& operator=(Runtime&&) = default;

    const ProgramDescription* m_program = nullptr;
    std::vector<std::unique_ptr<WindowTemplate>> m_templates;
    std::vector<std::unique_ptr<LoadedWindow>> m_loaded;
    std::vector<void (*)()> m_exitRoutines;
    std::vector<QEventLoop*> m_loops;
    int m_holdCount = 0;
    bool m_heldForGood = false;
    bool m_loopEntered = false;
    bool m_quitRequested = false;
    WindowId m_innermostModal = 0;
};

/// Messages of the fatal faults the runtime itself detects.
namespace messages {
inline constexpr const char* StartWindowFailed = "载入启动窗口失败";
inline constexpr const char* TemplatesUnreadable = "载入窗口模板数据段出错!";
inline constexpr const char* RemainderByZero = "不能求余数于零";
inline constexpr const char* UnitNotLoaded = "所引用的窗口单元不存在";
/// Misuse of the runtime's calls: %1 is the unit's identifier, %2 a property or event number.
inline constexpr const char* NotADrawPanel = "单元 %1 不是画板";
inline constexpr const char* NotACommonDialog = "单元 %1 不是通用对话框";
inline constexpr const char* PropertyNotReadable = "单元 %1 不能读取属性 %2";
inline constexpr const char* PropertyNotWritable = "单元 %1 不能写入属性 %2";
inline constexpr const char* NoFontProperty = "单元 %1 的属性 %2 不是字体属性";
inline constexpr const char* UnitNotInTemplate = "窗口模板中没有单元 %1";
inline constexpr const char* UnknownEvent = "单元 %1 没有事件 %2";
/// %1 is the number of bytes asked for.
inline constexpr const char* OutOfMemory = "分配 %1 字节内存失败!";
} // namespace messages

} // namespace rt
