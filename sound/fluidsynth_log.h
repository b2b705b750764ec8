#pragma once
// Keeps FluidSynth's console messages out of the user's terminal: while an object of this class
// lives, every level of FluidSynth's log is collected in memory, to be shown only when the
// sound could not be set up.

#include <string>
#include <vector>

#include "sound/annotated_mutex.h"

namespace battues {

class FluidSynthLog {
public:
    // Routes every FluidSynth log level to this object.
    FluidSynthLog();
    // Stops the routing (later messages are dropped, never printed).
    ~FluidSynthLog();
    FluidSynthLog(const FluidSynthLog&) = delete;
    FluidSynthLog& operator=(const FluidSynthLog&) = delete;

    // The messages collected so far, oldest first, each as "level: text". Any thread.
    std::vector<std::string> messages() const EXCLUDES(mutex_);
    // How many errors (and panics) have been reported so far. Any thread.
    std::size_t errorCount() const EXCLUDES(mutex_);

    // Most messages kept; older ones are dropped so a long session cannot grow without bound.
    static constexpr std::size_t max_messages = 200;

private:
    static void collect(int level, const char* message, void* data);

    mutable Mutex mutex_;
    std::vector<std::string> messages_ GUARDED_BY(mutex_);
    std::size_t errors_ GUARDED_BY(mutex_) = 0;
};

}  // namespace battues
