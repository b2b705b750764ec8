// Uses of the sound layer's annotated locks that the thread-safety build must refuse: each line
// marked "refused" must draw an error there, and no other line may. It shows that the
// annotations are live under Clang (an empty macro would let everything through).

#include <memory>

#include "sound/annotated_mutex.h"
#include "sound/pulse_handles.h"

namespace battues {
namespace {

struct Guarded {
    Mutex mutex;
    int count GUARDED_BY(mutex) = 0;
    std::unique_ptr<int> target PT_GUARDED_BY(mutex);
    pulse::Loop loop;
    bool playing GUARDED_BY(loop) = false;

    void step() REQUIRES(mutex) { ++count; }
    void lockingStep() EXCLUDES(mutex) {
        MutexLock lock(mutex);
        ++count;
    }
    static void callback(void* self) {
        auto* guarded = static_cast<Guarded*>(self);
        guarded->loop.heldByCallback();
        guarded->playing = true;
    }
};

void withoutTheLock(Guarded& guarded) {
    guarded.count = 1;           // refused
    guarded.step();              // refused
    *guarded.target = 2;         // refused
    guarded.playing = true;      // refused
}

void withTheWrongLock(Guarded& guarded) {
    ScopedLock<const pulse::Loop> lock(guarded.loop);
    guarded.count = 3;           // refused
}

void withTheLockTwice(Guarded& guarded) {
    MutexLock lock(guarded.mutex);
    guarded.lockingStep();       // refused
}

void rightly(Guarded& guarded) {
    {
        MutexLock lock(guarded.mutex);
        guarded.count = 4;
        guarded.step();
        *guarded.target = 5;
    }
    guarded.lockingStep();
    ScopedLock<const pulse::Loop> lock(guarded.loop);
    guarded.playing = false;
}

}  // namespace
}  // namespace battues
