// The library of the planted leak (PlantedLeak.cpp), loaded by it at run time: a block held only
// by a thread-local variable of a library loaded late lies in the thread's dynamic thread-local
// storage, as that of libjpeg does when Qt's JPEG plugin is loaded for a print to PDF.
#include <cstdlib>

extern "C" {

// Seen from outside the library, so that its stores are kept.
[[gnu::visibility("default")]] thread_local void *planted_leak_held = nullptr;

[[gnu::visibility("default")]] void PlantedLeakHold()
{
    planted_leak_held = std::malloc(4000);
}

} // extern "C"
