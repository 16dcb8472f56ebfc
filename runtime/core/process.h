#pragma once

namespace rt {

/// Lets a write to a closed pipe fail instead of ending the process; called first in main().
void ignoreBrokenPipes();

/// Prepares the process before the application object is made (the web engine's needs).
void prepareProcess();

} // namespace rt
