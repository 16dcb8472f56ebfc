#include "runtime/windows/taskbar.h"

#include <QWidget>

namespace rt {

void keepOffTaskbar(QWidget&)
{
}

} // namespace rt
