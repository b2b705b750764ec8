#pragma once
// A mutex, and a scoped lock of it, that Clang's thread-safety analysis knows as locks: members
// marked GUARDED_BY one of them cannot be touched without it. And a thread's role, for members
// that one thread alone touches.

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "sound/thread_safety.h"

namespace battues {

class CAPABILITY("mutex") Mutex {
public:
    void lock() ACQUIRE() { mutex_.lock(); }
    void unlock() RELEASE() { mutex_.unlock(); }

    // Gives the mutex up while waiting on `wake`, at most `timeout`, and holds it again on return.
    template <class Rep, class Period>
    void waitFor(std::condition_variable_any& wake, std::chrono::duration<Rep, Period> timeout) REQUIRES(this) {
        wake.wait_for(mutex_, timeout);
    }
    // The same, until `deadline`; whether the deadline has passed.
    template <class Clock, class Duration>
    bool waitUntil(std::condition_variable_any& wake, std::chrono::time_point<Clock, Duration> deadline) REQUIRES(this) {
        return wake.wait_until(mutex_, deadline) == std::cv_status::timeout;
    }
    // The same, with no time limit.
    void wait(std::condition_variable_any& wake) REQUIRES(this) { wake.wait(mutex_); }

private:
    std::mutex mutex_;
};

// Holds a lock (a Mutex, or any class marked CAPABILITY with lock() and unlock()) for its scope.
template <class Lock>
class SCOPED_CAPABILITY ScopedLock {
public:
    explicit ScopedLock(Lock& lock) ACQUIRE(lock) : lock_(lock) { lock_.lock(); }
    ~ScopedLock() RELEASE() { lock_.unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    Lock& lock_;
};

using MutexLock = ScopedLock<Mutex>;

// Stands for what one thread alone touches: members GUARDED_BY a role are reached only from
// functions that REQUIRE it, and the thread that owns the role claims it where it begins. It
// locks nothing; it lets the analysis refuse a touch from any other thread's code.
class CAPABILITY("thread role") ThreadRole {
public:
    // Called where the owning thread begins: from there on the role is held.
    void claim() const ASSERT_CAPABILITY(this) {}
};

}  // namespace battues
