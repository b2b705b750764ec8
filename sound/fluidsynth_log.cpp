#include "sound/fluidsynth_log.h"

#include <fluidsynth.h>

namespace battues {

namespace {
constexpr int all_levels[] = {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG};

const char* levelName(int level) {
    switch (level) {
        case FLUID_PANIC: return "panic";
        case FLUID_ERR: return "error";
        case FLUID_WARN: return "warning";
        case FLUID_INFO: return "info";
        default: return "debug";
    }
}
}  // namespace

FluidSynthLog::FluidSynthLog() {
    for (int level : all_levels) fluid_set_log_function(level, &FluidSynthLog::collect, this);
}

FluidSynthLog::~FluidSynthLog() {
    for (int level : all_levels) fluid_set_log_function(level, nullptr, nullptr);
}

std::vector<std::string> FluidSynthLog::messages() const {
    MutexLock lock(mutex_);
    return messages_;
}

std::size_t FluidSynthLog::errorCount() const {
    MutexLock lock(mutex_);
    return errors_;
}

// Called on whichever thread FluidSynth logs from (its audio driver's, among others).
void FluidSynthLog::collect(int level, const char* message, void* data) {
    auto* self = static_cast<FluidSynthLog*>(data);
    MutexLock lock(self->mutex_);
    if (level == FLUID_ERR || level == FLUID_PANIC) ++self->errors_;
    if (self->messages_.size() >= max_messages) self->messages_.erase(self->messages_.begin());
    self->messages_.push_back(std::string(levelName(level)) + ": " + (message ? message : ""));
}

}  // namespace battues
