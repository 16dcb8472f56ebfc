#pragma once

namespace rt {

/// Prepares the process before the application object is made (the web engine's needs).
void prepareProcess();

} // namespace rt
