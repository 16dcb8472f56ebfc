#pragma once
// The fatal error report: the box, then exit processing without exit routines, exit code -1.

#include <QString>

#include <cstddef>
#include <cstdint>

namespace rt {

/// The text of the fatal error box for a code (0: no code line) and a message (empty: no message line).
QString fatalText(int code, const QString& message);
/// The runtime's message for an error code.
QString messageForCode(int code);
/// Shows the fatal error box and ends the process with exit code -1.
[[noreturn]] void reportFatal(int code, const QString& message);

/// The fatal error report for a misuse of the runtime's own calls, such as a unit of the wrong kind
/// handed to an operation: message has %1 for the unit's identifier and, where it names one, %2 for
/// a property or event number. No assertion stands in for it: every build reports the misuse.
[[noreturn]] void reportMisuse(const char* message, std::uint32_t unit, int number = 0);

/// Makes the calling thread the user-interface thread, on which a failed allocation ends the
/// process through the fatal error report; sets memory aside for that report.
void prepareMemoryFaultReport();
/// The fatal error report for memory that could not be obtained: no code, the bytes asked for.
[[noreturn]] void reportOutOfMemory(std::size_t bytes);

} // namespace rt
