#include "runtime/errors/fatal.h"

#include "platform/list.h"
#include "runtime/core/runtime.h"
#include "runtime/core/startup.h"
#include "runtime/seams.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>

namespace rt {

QString fatalText(int code, const QString& message)
{
    QString text = QStringLiteral("运行时出错!\r\n\r\n");
    if (code != 0)
        text += QStringLiteral("错误代码：") + QString::number(code) + QStringLiteral("\r\n\r\n");
    if (!message.isEmpty())
        text += QStringLiteral("错误信息：") + message + QStringLiteral("\r\n");
    return text;
}

QString messageForCode(int code)
{
    switch (code) {
    case ErrorIndexAboveCount:
        return QStringLiteral("数组成员引用下标超出定义范围");
    case ErrorIndexBelowOne:
        return QStringLiteral("数组成员引用下标必须大于等于1");
    default:
        return QString();
    }
}

namespace {

void showBox(const QString& text)
{
    if (seams::fatalBox) {
        seams::fatalBox(text);
        return;
    }
    if (!qApp)
        return;
    // The box has no owner and is not modal: the program's windows stay enabled and are
    // repainted while it is open, but no event reaches a handler any more.
    QMessageBox box(QMessageBox::Critical, QStringLiteral("错误"),
        QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), QMessageBox::Ok);
    box.setWindowModality(Qt::NonModal);
    QEventLoop loop;
    QObject::connect(&box, &QMessageBox::finished, &loop, &QEventLoop::quit);
    box.show();
    box.raise();
    box.activateWindow();
    loop.exec();
}

} // namespace

void reportFatal(int code, const QString& message)
{
    static bool reporting = false;
    Runtime& runtime = Runtime::instance();
    runtime.holdEventsForGood();
    const QString text = fatalText(code, message);
    if (!reporting) {
        reporting = true;
        std::fprintf(stderr, "%s", text.toUtf8().constData());
        std::fflush(stderr);
        showBox(text);
    }
    reporting = false;
    runtime.dropExitRoutines();
    const int exitCode = runExitProcessing(-1);
    if (seams::fatalExit)
        seams::fatalExit(exitCode);
    std::fflush(stdout);
    std::fflush(stderr);
    // Ends the process at once: the handler that met the fault must not go on.
    std::_Exit(exitCode);
}

void reportMisuse(const char* message, std::uint32_t unit, int number)
{
    const QString id = QStringLiteral("0x%1").arg(unit, 8, 16, QLatin1Char('0'));
    QString text = QString::fromUtf8(message).arg(id);
    if (text.contains(QLatin1String("%2")))
        text = text.arg(number);
    reportFatal(0, text);
}

} // namespace rt
