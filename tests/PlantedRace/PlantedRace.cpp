// A data race planted on purpose, for the thread-sanitized run (./test.sh --sanitize-thread):
// two functions of this program write one variable with nothing between them, the first in a
// slot that Qt's event loop calls (a single-shot timer, so its stack runs through Qt's
// libraries), the second on a thread the slot starts. The run starts this program under the
// suppressions of tests/tsan.supp and fails unless ThreadSanitizer reports the race
// (scripts/sanitize.sh): a suppression that named a library or a function through which Qt calls
// the program's code would hide it, and with it every race of the program's slots and events.
#include <QApplication>
#include <QTimer>

#include <thread>

namespace {

int planted = 0;

[[gnu::noinline]] void PlantedRaceWriteInSlot()
{
    planted = 1;
}

[[gnu::noinline]] void PlantedRaceWriteOnThread()
{
    planted = 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    std::thread worker;
    QTimer::singleShot(0, &app, [&] {
        worker = std::thread(PlantedRaceWriteOnThread);
        PlantedRaceWriteInSlot();
        worker.join();
        QApplication::quit();
    });
    const int status = QApplication::exec();
    // Read once both threads are done, so that neither write can be optimised away.
    return status == 0 && planted != 0 ? 0 : 1;
}
