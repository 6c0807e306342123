// Data races planted on purpose, for the thread-sanitized run (./test.sh --sanitize-thread),
// which starts this program under the suppressions of tests/tsan.supp (scripts/sanitize.sh):
//
// - Two functions of this program write one variable with nothing between them, the first in a
//   slot that Qt's event loop calls (a single-shot timer, so its stack runs through Qt's
//   libraries), the second on a std::thread the slot starts.
// - Two more write another variable, the first in an event handler (a posted event), the second
//   on a thread that Qt starts (a QThread, begun by Qt's own call into the C library).
// - A function of this program writes a buffer on a std::thread while Qt copies it into a
//   QByteArray: that copy is made by the C library's memcpy, called from Qt's library.
// - A function of this program makes a block on a std::thread and another frees it in the slot,
//   with nothing between them but a relaxed atomic.
//
// The program is built twice: as it is, and with the failing allocations of the tests linked in
// (zelq_planted_race_failing_allocations), whose operator new and delete stand between the
// caller and the sanitizer and take the blocks of the libraries the suppressions name out of
// sight: both must report the same races.
//
// The run fails unless ThreadSanitizer reports the first two and the block made on a thread: a
// suppression that named a library or a function through which Qt calls the program's code
// would hide them, and with them every race of the program's slots, events and threads. The
// third is what the suppressions do take out of sight (a copy, a free or a lock that Qt makes
// through the C library): the run checks that it is reported without them and not with them, so
// that what the suppressions hide is what they are said to hide.
#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <thread>

namespace {

int planted = 0;
int plantedInEvent = 0;
char copied[256];

[[gnu::noinline]] void PlantedRaceWriteInSlot()
{
    planted = 1;
}

[[gnu::noinline]] void PlantedRaceWriteOnThread()
{
    planted = 2;
}

[[gnu::noinline]] void PlantedRaceWriteInEvent()
{
    plantedInEvent = 1;
}

[[gnu::noinline]] void PlantedRaceWriteOnQThread()
{
    plantedInEvent = 2;
}

[[gnu::noinline]] void PlantedRaceWriteBesideQtCopy()
{
    for (char &c : copied)
        c = 'x';
}

std::atomic<int *> madeOnThread{nullptr};

// Neither writes nor reads the block: the race is the allocator's alone (its making and its
// freeing), as that of a block a library makes on one thread and frees on another.
[[gnu::noinline]] void PlantedRaceBlockMadeOnThread()
{
    madeOnThread.store(new int, std::memory_order_relaxed);
}

[[gnu::noinline]] bool PlantedRaceBlockFreedInSlot()
{
    int *block = nullptr;
    while ((block = madeOnThread.load(std::memory_order_relaxed)) == nullptr)
        std::this_thread::yield();
    delete block;
    return true;
}

// A thread that Qt starts and whose run() Qt calls: not through the C library's call of a
// function (as QThread::create's std::call_once would), so that only Qt's frames lie between.
class PlantedThread : public QThread {
protected:
    void run() override { PlantedRaceWriteOnQThread(); }
};

// Runs the second race when the posted event arrives, then ends the event loop.
class Receiver : public QObject {
public:
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        PlantedThread thread;
        thread.start();
        PlantedRaceWriteInEvent();
        thread.wait();
        QApplication::quit();
        return true;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Receiver receiver;
    std::thread worker;
    qsizetype copiedSize = 0;
    bool freed = false;
    QTimer::singleShot(0, &app, [&] {
        worker = std::thread(PlantedRaceWriteOnThread);
        PlantedRaceWriteInSlot();
        worker.join();

        std::thread maker(PlantedRaceBlockMadeOnThread);
        freed = PlantedRaceBlockFreedInSlot();
        maker.join();

        std::thread writer(PlantedRaceWriteBesideQtCopy);
        const QByteArray copy(copied, sizeof copied);
        writer.join();
        copiedSize = copy.size();

        QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    });
    const int status = QApplication::exec();
    // Read once every thread is done, so that no write can be optimised away.
    return status == 0 && planted != 0 && plantedInEvent != 0 && copiedSize != 0 && freed ? 0 : 1;
}
