// The calls of platform/units.h: unit properties, moving units and loading windows, each handed to
// the unit or window it names.

#include "platform/units.h"

#include "runtime/core/runtime.h"
#include "runtime/units/unit.h"
#include "runtime/windows/modal.h"

Value ReadUnitProperty(UnitRef unit, int property)
{
    return rt::Runtime::instance().unit(unit).read(property);
}

void WriteUnitProperty(UnitRef unit, int property, const Value& value)
{
    rt::Runtime::instance().unit(unit).write(property, value);
}

void WriteUnitProperty(UnitRef unit, int property, FontMember member, const Value& value)
{
    rt::Runtime::instance().unit(unit).writeFontMember(property, member, value);
}

void UnitMove(UnitRef unit, Arg<int> left, Arg<int> top, Arg<int> width, Arg<int> height)
{
    rt::Runtime::instance().unit(unit).move(left, top, width, height);
}

bool LoadWindow(UnitRef window, Arg<UnitRef> parent, bool modal)
{
    return rt::loadWindow(window.window, parent.has_value(), modal);
}
