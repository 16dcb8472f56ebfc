#pragma once
// Writing a file whole.

#include "platform/types.h"

#include <QString>

#include <initializer_list>

namespace rt {

/// Makes the bytes, in order, the whole contents of the regular file at the path, creating it
/// when it does not exist; true when every step succeeded. Anything but a regular file at the
/// path is left alone and gives false.
bool writeWholeFile(const QString& path, std::initializer_list<ByteView> contents);

} // namespace rt
