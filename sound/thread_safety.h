#pragma once
// Clang's thread-safety annotations, so that the compiler checks which lock guards what (see
// sound/README.md for the rules they state). Other compilers see nothing: the macros expand to
// nothing outside Clang.

#if defined(__clang__)
#define THREAD_ANNOTATION(x) __attribute__((x))
#else
#define THREAD_ANNOTATION(x)
#endif

// A class whose objects are locks.
#define CAPABILITY(name) THREAD_ANNOTATION(capability(name))
// A class whose objects hold a lock for their lifetime.
#define SCOPED_CAPABILITY THREAD_ANNOTATION(scoped_lockable)
// A member read or written only with the lock held.
#define GUARDED_BY(lock) THREAD_ANNOTATION(guarded_by(lock))
// A pointer whose target is touched only with the lock held.
#define PT_GUARDED_BY(lock) THREAD_ANNOTATION(pt_guarded_by(lock))
// A function called only with the lock held.
#define REQUIRES(...) THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
// A function called only without the lock held (it takes it itself).
#define EXCLUDES(...) THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
// A function that takes the lock and returns with it held.
#define ACQUIRE(...) THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
// A function that gives the lock back.
#define RELEASE(...) THREAD_ANNOTATION(release_capability(__VA_ARGS__))
// A function after which the lock is known to be held (a callback that runs with it).
#define ASSERT_CAPABILITY(lock) THREAD_ANNOTATION(assert_capability(lock))
