// Uses of the Windows sound layer's kinds of guard that the thread-safety build, compiled for
// Windows on MinGW's headers, must refuse: each line marked "refused" must draw an error there,
// and no other line may. It shows that the annotations are live there too (<windows.h> and
// MinGW's runtime headers change nothing of them).

#include <windows.h>

#include <condition_variable>
#include <functional>

#include "sound/annotated_mutex.h"

namespace battues {
namespace {

// A stream as the layer's are: a state lock shared with its callers, a render lock held while
// rendering, and what its own thread alone touches.
struct Stream {
    Mutex state_mutex;
    std::condition_variable_any state_changed;
    bool ready GUARDED_BY(state_mutex) = false;
    Mutex render_mutex;
    std::function<void()> render GUARDED_BY(render_mutex);
    ThreadRole stream_thread;
    HANDLE client GUARDED_BY(stream_thread) = nullptr;

    void fill() REQUIRES(stream_thread) EXCLUDES(render_mutex) {
        MutexLock lock(render_mutex);
        if (render) render();
        client = nullptr;
    }
    void run() {
        stream_thread.claim();
        fill();
        MutexLock lock(state_mutex);
        ready = true;
    }
};

void fromAnotherThread(Stream& stream) {
    stream.client = nullptr;     // refused
    stream.fill();               // refused
}

void withoutTheLock(Stream& stream) {
    stream.ready = true;         // refused
    stream.render();             // refused
    stream.state_mutex.wait(stream.state_changed);  // refused
}

void withTheWrongLock(Stream& stream) {
    MutexLock lock(stream.render_mutex);
    stream.ready = false;        // refused
}

void renderingUnderTheRenderLock(Stream& stream) {
    stream.stream_thread.claim();
    MutexLock lock(stream.render_mutex);
    stream.fill();               // refused
}

void rightly(Stream& stream) {
    {
        MutexLock lock(stream.state_mutex);
        while (!stream.ready) stream.state_mutex.wait(stream.state_changed);
    }
    stream.run();
}

}  // namespace
}  // namespace battues
