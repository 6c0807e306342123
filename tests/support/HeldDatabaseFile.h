// Another writer on a database file, as a colleague's copy of the program is: a connection of its
// own, on a thread of its own, that takes the file's write lock, writes, and keeps the lock until
// it is let go (or for a given time), then commits.
#pragma once

#include "DB/SQLite.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace TestSupport {

class HeldDatabaseFile {
public:
    // Returns once the other connection holds the write lock and has written `sql`. With
    // `holdFor` it commits by itself that time after this returns; without, when Finish is
    // called.
    HeldDatabaseFile(const std::string &path, const std::string &sql,
                     std::optional<std::chrono::milliseconds> holdFor = std::nullopt)
    {
        thread_ = std::thread([this, path, sql, holdFor] {
            try {
                DB::SQLite other(path, DB::SQLite::ReadWrite);
                // Its commit waits for the readers of the file, as the program's connections do.
                other.ExecuteScalar("pragma busy_timeout = 20000;");
                other.BeginTransaction();
                other.ExecuteScript(sql);
                std::unique_lock<std::mutex> lock(mutex_);
                state_ = State::Holding;
                changed_.notify_all();
                // The time runs from the constructor's return, so that the file is still held
                // however late the constructor's thread wakes.
                changed_.wait(lock, [this] { return started_ || released_; });
                if (holdFor)
                    changed_.wait_for(lock, *holdFor, [this] { return released_; });
                else
                    changed_.wait(lock, [this] { return released_; });
                lock.unlock();
                other.EndTransaction();
                lock.lock();
                state_ = State::Committed;
            } catch (const std::exception &e) {
                std::lock_guard<std::mutex> lock(mutex_);
                failure_ = e.what();
                state_ = State::Failed;
            }
            changed_.notify_all();
        });
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return state_ != State::Starting; });
        held_ = state_ == State::Holding;
        started_ = true;
        lock.unlock();
        changed_.notify_all();
    }
    ~HeldDatabaseFile() { Finish(); }
    HeldDatabaseFile(const HeldDatabaseFile &) = delete;
    HeldDatabaseFile &operator=(const HeldDatabaseFile &) = delete;

    // Whether the other connection took the write lock and wrote (it may have committed since,
    // when it was given a time).
    bool IsHolding() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return held_;
    }
    // Lets the other connection commit and waits until it has; true when its write was kept.
    bool Finish()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable())
            thread_.join();
        std::lock_guard<std::mutex> lock(mutex_);
        return state_ == State::Committed;
    }
    std::string Failure() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return failure_;
    }

private:
    enum class State { Starting, Holding, Committed, Failed };
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    State state_ = State::Starting;
    bool released_ = false;
    bool started_ = false;
    bool held_ = false;
    std::string failure_;
    std::thread thread_;
};

} // namespace TestSupport
