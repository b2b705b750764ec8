#include "midi/sequenced_port.h"

#include <algorithm>
#include <ostream>

namespace battues {

namespace {
// The one handle this port hands out; any non-zero value would do.
constexpr MidiHandle output_handle = 1;
constexpr const char* direct_card_driver = "alsa";

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const auto& item : items) text += (text.empty() ? "" : ", ") + item;
    return text;
}

std::chrono::milliseconds ms(std::int64_t count) { return std::chrono::milliseconds(count); }
}  // namespace

SequencedPort::SequencedPort(std::unique_ptr<SoundEngine> engine, const MonotonicClock& clock,
                             std::ostream& diagnostics, Watching watching)
    : engine_(std::move(engine)), clock_(clock), diagnostics_(diagnostics), watching_(watching) {}

SequencedPort::~SequencedPort() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    watcher_wake_.notify_all();
    if (watcher_.joinable()) watcher_.join();
    std::unique_ptr<DetachedOutput> stopped;
    {
        std::lock_guard lock(mutex_);
        stopped = takeOutput();
    }
}

int SequencedPort::countOutputDevices() {
    std::lock_guard lock(mutex_);
    if (!set_up_attempted_) {
        set_up_attempted_ = true;
        const std::string problem = engine_->setUp();
        if (!problem.empty()) {
            diagnostics_ << problem << std::flush;
        } else if ((working_driver_ = engine_->findOutput(engine_->driverOrder())).empty()) {
            diagnostics_ << engine_->describeFailure(
                                "battues: no audio output could be started (tried " +
                                joined(engine_->driverOrder()) +
                                "): is a sound server running? PulseAudio or PipeWire's pulse server "
                                "(sudo apt install pulseaudio) is what this program plays through.")
                         << std::flush;
        } else {
            available_ = true;
            driver_name_ = working_driver_;
            if (watching_ == Watching::own_thread) watcher_ = std::thread([this] { watch(); });
        }
    }
    return available_ ? 1 : 0;
}

MidiResult SequencedPort::open(MidiHandle& handle) {
    if (countOutputDevices() == 0) return midi_error_no_device;
    std::lock_guard lock(mutex_);
    if (open_handle_ != 0) return midi_error_already_open;
    open_handle_ = output_handle;
    handle = open_handle_;
    return midi_ok;
}

MidiResult SequencedPort::send(MidiHandle handle, std::uint32_t message, TimelinePoint when) {
    std::lock_guard lock(mutex_);
    if (handle == 0 || handle != open_handle_) return midi_error_invalid_handle;
    const ShortMessage read = readShortMessage(message);
    if (read.kind == MessageKind::unsupported) return midi_error_unsupported_message;
    const TimelinePoint now = clock_.now();
    const bool note_on = read.kind == MessageKind::note_on;

    if (!engine_->outputRunning()) {
        if (!note_on) {
            // Silences and note offs need no audio: the synth takes them as they come.
            engine_->applyNow(read);
            last_sent_sounding_ = mapping_.soundingTime(when);
            return midi_ok;
        }
        if (!ensureOutput(now)) return midi_error_dropped;
        // The driver renders a little ahead at once; the server takes audio only after that.
        holdUntilPast(engine_->tick() + static_cast<SoundEngine::Tick>(engine_->startupRenderMs()), Hold::start);
    } else if (note_on) {
        forgetPlayed();
        if (queued_.empty() && now - last_note_on_ >= playback_gap)
            holdUntilPast(engine_->tick(), Hold::start);  // a new playback, taken afresh
        else
            followOutput(now, true);
    }
    if (note_on) last_note_on_ = now;
    if (hold_ != Hold::none) {
        // The message waits in the port, to be stamped from where rendering really goes on;
        // meanwhile the output must not be stopped as idle.
        queued_.push_back({when, read, 0});
        last_sound_ = std::max(last_sound_, now + latency + max_start_delay);
        last_sent_sounding_ = mapping_.soundingTime(when);
        return midi_ok;
    }

    const SoundEngine::Tick current = engine_->tick();
    SoundEngine::Tick tick = mapping_.tickFor(when);
    const std::int32_t ahead = TickMapping::ticksBetween(current, tick);
    const std::int32_t most_ahead = mostAhead();
    if (ahead < 0) {
        if (note_on) return midi_error_dropped;
        tick = current;
    } else if (ahead > most_ahead) {
        tick = current + static_cast<SoundEngine::Tick>(most_ahead);
    }
    engine_->schedule(read, tick);
    queued_.push_back({when, read, tick});
    last_sound_ = std::max(last_sound_, now + ms(TickMapping::ticksBetween(current, tick)));
    last_sent_sounding_ = mapping_.soundingTime(when);
    watcher_wake_.notify_all();
    return midi_ok;
}

MidiResult SequencedPort::close(MidiHandle handle) {
    std::lock_guard lock(mutex_);
    if (handle == 0 || handle != open_handle_) return midi_error_invalid_handle;
    open_handle_ = 0;
    return midi_ok;
}

TimelinePoint SequencedPort::lastSoundingTime() const {
    std::lock_guard lock(mutex_);
    return last_sent_sounding_;
}

std::string SequencedPort::driverName() const {
    std::lock_guard lock(mutex_);
    return driver_name_;
}

bool SequencedPort::outputRunning() const {
    std::lock_guard lock(mutex_);
    return engine_->outputRunning();
}

bool SequencedPort::ensureOutput(TimelinePoint now) {
    if (now < next_start_allowed_) return false;
    if (startOutput(restartOrder())) return true;
    next_start_allowed_ = now + restart_interval;
    return false;
}

bool SequencedPort::startOutput(const std::vector<std::string>& drivers) {
    if (!engine_->startOutput(drivers)) return false;
    driver_name_ = engine_->driverName();
    period_ = ms(engine_->periodMs());
    last_tick_seen_ = engine_->tick();
    last_tick_move_ = clock_.now();
    last_sound_ = last_tick_move_;
    watcher_wake_.notify_all();
    return true;
}

std::vector<std::string> SequencedPort::restartOrder() const {
    // Once a sound server has served, only servers are asked again: the card itself belongs
    // to the server, and asking it for every note would only fill the terminal with errors.
    if (working_driver_ == direct_card_driver) return {working_driver_};
    std::vector<std::string> order{working_driver_};
    for (const auto& name : engine_->driverOrder())
        if (name != direct_card_driver && name != working_driver_) order.push_back(name);
    return order;
}

std::int32_t SequencedPort::mostAhead() const {
    // A playback that started late is late as a whole: its notes are that much further ahead.
    return static_cast<std::int32_t>((latency + mapping_.delay() + period_).count());
}

void SequencedPort::holdUntilPast(SoundEngine::Tick tick, Hold why) {
    if (hold_ == Hold::none) engine_->removeScheduled();  // all that is queued waits from now on
    hold_ = why;
    release_tick_ = tick;
}

void SequencedPort::followOutput(TimelinePoint now, bool notes_due) {
    const SoundEngine::Tick current = engine_->tick();
    if (hold_ != Hold::none) {
        if (TickMapping::ticksBetween(release_tick_, current) > 0) reanchor(now);
        return;
    }
    // Every reading counts towards the sawtooth's top, but with nothing due a drift only
    // matters to the next note, which looks again when it is sent.
    if (mapping_.drifted(now, current, period_) && notes_due) {
        // Behind or ahead, the output is not where the notes expect it: they leave the
        // sequencer (left there, they would all play at once when it resumes) until it renders.
        holdUntilPast(current, Hold::stall);
    }
}

std::chrono::milliseconds SequencedPort::startDelay(TimelinePoint now) const {
    const auto first = std::find_if(queued_.begin(), queued_.end(),
                                    [](const Queued& q) { return q.message.kind == MessageKind::note_on; });
    if (first == queued_.end()) return ms(0);
    const auto waited = std::chrono::ceil<std::chrono::milliseconds>(now - first->when);
    const auto late = waited - (latency - start_margin);
    return late > ms(0) && late <= max_start_delay ? late : ms(0);
}

void SequencedPort::reanchor(TimelinePoint now) {
    // A playback that waited for its output starts late as a whole, keeping its spacing; after
    // a stall, only what was due meanwhile is lost.
    const auto delay = hold_ == Hold::start ? startDelay(now) : ms(0);
    hold_ = Hold::none;
    mapping_.anchor(now, engine_->tick(), delay);
    engine_->removeScheduled();
    const SoundEngine::Tick current = engine_->tick();
    const std::int32_t most_ahead = mostAhead();
    std::deque<Queued> kept;
    for (auto queued : queued_) {
        queued.tick = mapping_.tickFor(queued.when);
        const std::int32_t ahead = TickMapping::ticksBetween(current, queued.tick);
        if (ahead < 0) {
            if (queued.message.kind == MessageKind::note_on) continue;  // too late to sound
            queued.tick = current;
        } else if (ahead > most_ahead) {
            queued.tick = current + static_cast<SoundEngine::Tick>(most_ahead);
        }
        engine_->schedule(queued.message, queued.tick);
        kept.push_back(queued);
    }
    queued_ = std::move(kept);
}

void SequencedPort::forgetPlayed() {
    if (hold_ != Hold::none) return;  // nothing of the queue is in the sequencer
    const SoundEngine::Tick current = engine_->tick();
    // The sequencer has played everything up to its present tick, that tick included.
    while (!queued_.empty() && TickMapping::ticksBetween(queued_.front().tick, current) >= 0)
        queued_.pop_front();
}

std::unique_ptr<DetachedOutput> SequencedPort::takeOutput() {
    queued_.clear();
    return engine_->detachOutput();
}

void SequencedPort::serviceOutput() {
    std::unique_ptr<DetachedOutput> stopped;
    {
        std::lock_guard lock(mutex_);
        if (!engine_->outputRunning()) return;
        const TimelinePoint now = clock_.now();
        const SoundEngine::Tick current = engine_->tick();
        if (current != last_tick_seen_) {
            last_tick_seen_ = current;
            last_tick_move_ = now;
        }
        if (engine_->outputFailed() || now - last_tick_move_ >= dead_output_after) {
            // Dead: what it had queued must never play when a server comes back.
            engine_->removeScheduled();
            stopped = takeOutput();
        } else if (now >= last_sound_ + idle_stop_delay) {
            stopped = takeOutput();
        } else {
            forgetPlayed();
            followOutput(now, !queued_.empty());
        }
    }
    // The driver's thread may take a while to end; the GUI thread must not wait for it.
    stopped.reset();
}

void SequencedPort::watch() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (!engine_->outputRunning()) {
            watcher_wake_.wait(lock, [this] { return stopping_ || engine_->outputRunning(); });
            continue;
        }
        watcher_wake_.wait_for(lock, watch_interval, [this] { return stopping_; });
        if (stopping_) break;
        lock.unlock();
        serviceOutput();
        lock.lock();
    }
}

}  // namespace battues
