// A leak planted on purpose, for the sanitized run (./test.sh --sanitize): one block is lost, and
// two are held only by a thread-local variable of a library loaded at run time, one of the main
// thread and one of a thread still running at exit. The run starts this program with its own
// sanitizer options and fails unless the lost block is reported, and only it: the leak check
// must neither crash on the dynamic thread-local storage (gcc 12's sanitizer does, unless told
// not to guess where its blocks begin) nor take the held blocks for leaks (scripts/sanitize.sh).
#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

void *volatile lost = nullptr;

[[gnu::noinline]] void PlantedLeakLost()
{
    lost = std::malloc(77);
    lost = nullptr;
}

} // namespace

int main(int argc, char *argv[])
{
    const std::string library = argc > 1 ? argv[1] : "";
    void *handle = dlopen(library.c_str(), RTLD_NOW);
    if (handle == nullptr) {
        std::fprintf(stderr, "cannot load %s: %s\n", library.c_str(), dlerror());
        return 2;
    }
    auto hold = reinterpret_cast<void (*)()>(dlsym(handle, "PlantedLeakHold"));
    if (hold == nullptr) {
        std::fprintf(stderr, "no PlantedLeakHold in %s\n", library.c_str());
        return 2;
    }
    hold();
    std::atomic<bool> held{false};
    // Still running at exit, as a library's helper thread may be: its storage is scanned too.
    std::thread([&held, hold] {
        hold();
        held = true;
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(1));
    }).detach();
    while (!held)
        std::this_thread::yield();
    PlantedLeakLost();
    return 0;
}
