#pragma once

namespace engine {

// Leak checking in a sanitizer build. The settings for the system libraries that leak a little
// once, for the program's lifetime (fontconfig, libdbus), are built into every program that
// links the engine; they match those libraries by file name. A library unloaded before the
// check ends has no name left to match, so the program calls this before it lets the display
// go: it keeps every library loaded so far in memory until the process ends. Does nothing in
// other builds.
void keepLoadedLibrariesForLeakCheck();

}  // namespace engine
