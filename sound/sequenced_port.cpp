#include "sound/sequenced_port.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>

namespace battues {

namespace {
// The one handle this port hands out; any non-zero value would do.
constexpr MidiHandle output_handle = 1;

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const auto& item : items) text += (text.empty() ? "" : ", ") + item;
    return text;
}

std::chrono::milliseconds ms(std::int64_t count) { return std::chrono::milliseconds(count); }
// How often a send starting the output looks whether the output can tell what it plays, when
// the output's own notice does not come first.
constexpr std::chrono::milliseconds start_poll{2};
// Set (to anything) in the environment, the port tells on its diagnostics stream where each note
// went and why: for whoever looks into what a pupil heard.
constexpr const char* log_variable = "BATTUES_SOUND_LOG";
// What is heard moving less than this between two looks is standing still (a stalled server).
constexpr double standing_still_ms = 0.5;
// A change of the reports' rate smaller than this is not worth a line of the log.
constexpr double rate_change_worth_telling = 0.0001;
}  // namespace

SequencedPort::SequencedPort(std::unique_ptr<SoundEngine> engine, const MonotonicClock& clock,
                             std::ostream& diagnostics, Watching watching)
    : clock_(clock), diagnostics_(diagnostics), watching_(watching),
      logging_(std::getenv(log_variable) != nullptr), engine_(std::move(engine)) {
    // The output's thread only wakes whoever waits: the watcher, or a send starting the output.
    engine_->setWakeUp([this] { watcher_wake_.notify_all(); });
}

SequencedPort::~SequencedPort() {
    {
        MutexLock lock(mutex_);
        stopping_ = true;
    }
    watcher_wake_.notify_all();
    if (watcher_.joinable()) watcher_.join();
    std::unique_ptr<DetachedOutput> stopped;
    {
        MutexLock lock(mutex_);
        stopped = takeOutput(clock_.now());
    }
}

int SequencedPort::countOutputDevices() {
    MutexLock lock(mutex_);
    if (!set_up_attempted_) {
        set_up_attempted_ = true;
        const std::string problem = engine_->setUp();
        if (!problem.empty()) {
            diagnostics_ << problem << std::flush;
        } else if ((found_driver_ = engine_->findOutput(engine_->driverOrder())).empty()) {
            // What to look at next is the platform's business: the engine says it.
            const std::string advice = engine_->noOutputAdvice();
            diagnostics_ << engine_->describeFailure("battues: no audio output could be started (tried " +
                                                     joined(engine_->driverOrder()) + ")" +
                                                     (advice.empty() ? "." : ": " + advice))
                         << std::flush;
        } else {
            available_ = true;
            current_driver_ = found_driver_;
            if (watching_ == Watching::own_thread) watcher_ = std::thread([this] { watch(); });
        }
    }
    return available_ ? 1 : 0;
}

MidiResult SequencedPort::open(MidiHandle& handle) {
    if (countOutputDevices() == 0) return midi_error_no_device;
    MutexLock lock(mutex_);
    if (open_handle_ != 0) return midi_error_already_open;
    open_handle_ = output_handle;
    handle = open_handle_;
    return midi_ok;
}

void SequencedPort::prepareOutput() {
    {
        MutexLock lock(mutex_);
        if (!available_ || phase_ != OutputPhase::stopped) return;
        prepare_wanted_ = true;
    }
    watcher_wake_.notify_all();
}

MidiResult SequencedPort::send(MidiHandle handle, std::uint32_t message, TimelinePoint when) {
    MutexLock lock(mutex_);
    if (handle == 0 || handle != open_handle_) return midi_error_invalid_handle;
    const ShortMessage read = readShortMessage(message);
    if (read.kind == MessageKind::unsupported) return midi_error_unsupported_message;
    TimelinePoint now = clock_.now();
    const bool note_on = read.kind == MessageKind::note_on;

    if (phase_ == OutputPhase::stopped) {
        if (!note_on) {
            // Silences and note offs need no audio: the synth takes them as they come.
            engine_->applyNow(read);
            last_accepted_heard_at_ = mapping_.soundingTime(when);
            return midi_ok;
        }
        if (!startOutput(now)) return midi_error_dropped;
        now = clock_.now();
    }
    if (note_on) {
        noticeTelling(now);
        if (phase_ == OutputPhase::untold) return midi_error_dropped;  // it cannot tell yet where to play
        forgetPlayed();
        if (phase_ == OutputPhase::unanchored || (queued_.empty() && now - last_note_on_ >= playback_gap))
            anchorPlayback(now, when);
        else
            followOutput(now, true);
        last_note_on_ = now;
    }

    Queued queued{when, read, 0};
    const bool placed = placeFor(queued, queued.tick);
    if (logging_ && note_on) log(now, "note " + std::to_string(read.data1) + (placed ? " at " + std::to_string(queued.tick) : " dropped"));
    if (!placed) return midi_error_dropped;
    engine_->schedule(read, queued.tick);
    queued_.push_back(queued);
    last_accepted_heard_at_ = mapping_.soundingTime(when);
    all_heard_by_ = std::max(all_heard_by_, last_accepted_heard_at_);
    return midi_ok;
}

void SequencedPort::readyToSound() {
    MutexLock lock(mutex_);
    if (open_handle_ == 0 || phase_ != OutputPhase::stopped) return;
    startOutput(clock_.now());
}

MidiResult SequencedPort::close(MidiHandle handle) {
    MutexLock lock(mutex_);
    if (handle == 0 || handle != open_handle_) return midi_error_invalid_handle;
    open_handle_ = 0;
    return midi_ok;
}

TimelinePoint SequencedPort::lastSoundingTime() const {
    MutexLock lock(mutex_);
    return last_accepted_heard_at_;
}

std::string SequencedPort::driverName() const {
    MutexLock lock(mutex_);
    return current_driver_;
}

bool SequencedPort::outputRunning() const {
    MutexLock lock(mutex_);
    return phase_ != OutputPhase::stopped;
}

OutputPhase SequencedPort::outputPhase() const {
    MutexLock lock(mutex_);
    return phase_;
}

void SequencedPort::moveTo(OutputPhase next, TimelinePoint now) {
    if (next == phase_) return;
    if (logging_) log(now, std::string("output ") + phaseName(phase_) + " -> " + phaseName(next));
    phase_ = next;
}

void SequencedPort::noticeTelling(TimelinePoint now) {
    if (phase_ == OutputPhase::untold && engine_->heardTick()) moveTo(OutputPhase::unanchored, now);
}

bool SequencedPort::startOutput(TimelinePoint now) {
    if (now < next_start_allowed_) return false;
    if (!engine_->startOutput(restartOrder())) {
        next_start_allowed_ = now + restart_interval;
        if (logging_) log(now, "no output could start: " + engine_->outputFailure());
        return false;
    }
    current_driver_ = engine_->driverName();
    queued_.clear();
    heard_filter_.reset();
    started_at_ = now;
    last_render_seen_ = engine_->tick();
    last_render_move_ = now;
    all_heard_by_ = now;
    moveTo(OutputPhase::starting, now);
    watcher_wake_.notify_all();
    const TimelinePoint deadline = now + output_start_timeout;
    // The mapping must come from what the output plays, which it can tell only once its server
    // has started playing it: a few ms for a stream kept ready, a few tens for a new one.
    while (!engine_->heardTick() && !engine_->outputFailed() && clock_.now() < deadline)
        mutex_.waitFor(watcher_wake_, start_poll);
    if (engine_->outputFailed()) {
        if (logging_) log(clock_.now(), "output failed as it started: " + engine_->outputFailure());
        engine_->removeScheduled();
        std::unique_ptr<DetachedOutput> dead = takeOutput(clock_.now());
        next_start_allowed_ = clock_.now() + restart_interval;
        mutex_.unlock();
        dead.reset();  // its thread ends without the port's lock held
        mutex_.lock();
        return false;
    }
    // Not told yet: the output runs on, and notes are dropped until it can tell (see
    // silent_start_limit).
    const bool told = engine_->heardTick().has_value();
    moveTo(told ? OutputPhase::unanchored : OutputPhase::untold, clock_.now());
    return told;
}

std::vector<std::string> SequencedPort::restartOrder() const {
    // Once a sound server has served, only servers are asked again: the card itself belongs
    // to the server, and asking it for every note would only fill the terminal with errors.
    // (Driver names are never empty, so an engine with no card driver keeps every driver.)
    const std::string direct_card = engine_->directCardDriver();
    if (found_driver_ == direct_card) return {found_driver_};
    std::vector<std::string> order{found_driver_};
    for (const auto& name : engine_->driverOrder())
        if (name != direct_card && name != found_driver_) order.push_back(name);
    return order;
}

void SequencedPort::anchorPlayback(TimelinePoint now, TimelinePoint first_when) {
    const auto reported = engine_->heardTick();
    if (!reported) return;  // keeps the previous mapping; the watcher will notice a dead output
    heard_filter_.add(now, *reported);
    moveTo(heard_filter_.readings() < HeardFilter::window ? OutputPhase::rough : OutputPhase::anchored, now);
    wander_since_rough_anchor_ = heard_filter_.wander();
    mapping_.anchor(now, *heard_filter_.heardAt(now));
    mapping_.setRate(heard_filter_.rate().value_or(1.0));
    // A playback whose first note can no longer find its place unrendered is late as a whole,
    // keeping its spacing.
    const SoundEngine::Tick earliest = engine_->tick() + static_cast<SoundEngine::Tick>(render_margin.count());
    const std::int32_t short_by = TickMapping::ticksBetween(mapping_.tickFor(first_when), earliest);
    if (short_by > 0 && short_by <= max_start_delay.count()) mapping_.setDelay(ms(short_by));
    if (logging_) log(now, "playback: mapping taken, delay " + std::to_string(mapping_.delay().count()) + " ms");
}

void SequencedPort::log(TimelinePoint now, const std::string& what) const {
    const auto heard = engine_->heardTick();
    const double at_ms = std::chrono::duration<double, std::milli>(now.time_since_epoch()).count();
    char line[160];
    std::snprintf(line, sizeof line, "battues sound %.1f ms: heard %.1f rendered %u: ", at_ms, heard ? *heard : -1.0,
                  engine_->tick());
    diagnostics_ << line << what << '\n' << std::flush;
}

void SequencedPort::followOutput(TimelinePoint now, bool at_note) {
    const auto reported = engine_->heardTick();
    if (!reported) return;
    // While what is heard stands still (a server stalled), nothing tells yet where it will go
    // on from: the mapping is taken once it moves again.
    const bool moving = *reported - heard_at_last_look_ >= standing_still_ms || *reported < heard_at_last_look_;
    heard_at_last_look_ = *reported;
    if (!moving) return;
    if (std::abs(mapping_.driftAt(now, *reported)) >= stall_drift.count()) {
        followJump(now, *reported);
        return;
    }
    // A step against the clock beyond any wander of the reports, too small for a jump: the
    // output stood still or skipped for a moment (PipeWire's graph may go on nearly where it
    // would have been). No rate can be read across it; the drift it leaves is followed.
    if (const double step = heard_filter_.stepFrom(now, *reported); std::abs(step) >= static_cast<double>(clock_wander.count())) {
        if (logging_) log(now, "step " + std::to_string(step) + " ms: the rate is read afresh");
        heard_filter_.breakLine();
    }
    heard_filter_.add(now, *reported);
    // Wine's reports, just after its stream plays again, may wander for a few hundred ms and
    // then settle: the doubt of a rough anchor keeps what they showed meanwhile.
    if (phase_ == OutputPhase::rough)
        wander_since_rough_anchor_ = std::max(wander_since_rough_anchor_, heard_filter_.wander());
    if (!at_note) return;
    takeRate(now);
    followDrift(now);
}

void SequencedPort::followJump(TimelinePoint now, double reported) {
    // The output went on from elsewhere. What is still to come goes where it now belongs, and
    // what can no longer sound on time is dropped.
    if (logging_) log(now, "jump " + std::to_string(mapping_.driftAt(now, reported)) + " ms: mapping taken again");
    heard_filter_.reset();
    heard_filter_.add(now, reported);
    mapping_.anchor(now, reported, mapping_.delay());
    mapping_.setRate(1.0);
    // Back on the grid the playback kept before the stall, as closely as the smoothed reports
    // tell, from the next note on: no allowance for the wander here.
    moveTo(OutputPhase::anchored, now);
    reschedule();
}

void SequencedPort::takeRate(TimelinePoint now) {
    // A card's clock of its own: the notes to come keep their spacing on the output's clock,
    // with no step. What drifted before the rate was known is followed as a drift, if it ever
    // grows that far.
    const auto rate = heard_filter_.rate();
    if (!rate || *rate == mapping_.rate()) return;
    if (logging_ && std::abs(*rate - mapping_.rate()) >= rate_change_worth_telling) log(now, "rate " + std::to_string(*rate) + " taken on");
    mapping_.changeRate(now, *rate);
}

void SequencedPort::followDrift(TimelinePoint now) {
    // Along the line the smoothed reports draw: a note never moves by more than the drift since
    // the one before.
    const double heard = *heard_filter_.heardAt(now);
    const double drift = mapping_.driftAt(now, heard);
    const double doubt = phase_ == OutputPhase::rough
                             ? std::min(wander_since_rough_anchor_, static_cast<double>(clock_wander.count()))
                             : 0.0;
    if (std::abs(drift) <= static_cast<double>(drift_limit.count()) + doubt) return;
    const double rate = heard_filter_.rate().value_or(1.0);
    if (logging_) log(now, "drift " + std::to_string(drift) + " ms: mapping followed, rate " + std::to_string(rate));
    mapping_.anchor(now, heard, mapping_.delay());
    mapping_.setRate(rate);
    moveTo(OutputPhase::anchored, now);
    reschedule();
}

void SequencedPort::reschedule() {
    engine_->removeScheduled();
    std::deque<Queued> kept;
    for (auto queued : queued_) {
        if (!placeFor(queued, queued.tick)) continue;
        engine_->schedule(queued.message, queued.tick);
        kept.push_back(queued);
    }
    queued_ = std::move(kept);
}

bool SequencedPort::placeFor(const Queued& queued, SoundEngine::Tick& tick) const {
    const SoundEngine::Tick rendered = engine_->tick();
    tick = mapping_.tickFor(queued.when);
    const std::int32_t ahead = TickMapping::ticksBetween(rendered, tick);
    if (ahead < render_margin.count()) {
        if (queued.message.kind == MessageKind::note_on) return false;  // too late to sound
        tick = rendered + static_cast<SoundEngine::Tick>(render_margin.count());
        return true;
    }
    // Never further ahead of what is rendered than a message sent at once can need: the
    // latency and a late playback's delay, from a clock that may wander.
    const std::int32_t most_ahead =
        static_cast<std::int32_t>((latency + mapping_.delay() + clock_wander).count());
    if (ahead > most_ahead) tick = rendered + static_cast<SoundEngine::Tick>(most_ahead);
    return true;
}

void SequencedPort::forgetPlayed() {
    const SoundEngine::Tick rendered = engine_->tick();
    // The sequencer has played everything up to its present tick, that tick included.
    while (!queued_.empty() && TickMapping::ticksBetween(queued_.front().tick, rendered) >= 0) queued_.pop_front();
}

std::unique_ptr<DetachedOutput> SequencedPort::takeOutput(TimelinePoint now) {
    queued_.clear();
    moveTo(OutputPhase::stopped, now);
    std::unique_ptr<DetachedOutput> taken = engine_->detachOutput();
    // A note the lost output was sounding would otherwise resume, late, on the next output.
    engine_->cutVoices();
    return taken;
}

void SequencedPort::serviceOutput() {
    std::unique_ptr<DetachedOutput> stopped;
    {
        MutexLock lock(mutex_);
        if (prepare_wanted_) {
            prepare_wanted_ = false;
            if (phase_ == OutputPhase::stopped) {
                engine_->prepareOutput(restartOrder());
                if (logging_) log(clock_.now(), "output prepared");
            }
        }
        if (phase_ == OutputPhase::stopped || phase_ == OutputPhase::starting) return;
        const TimelinePoint now = clock_.now();
        const SoundEngine::Tick rendered = engine_->tick();
        if (rendered != last_render_seen_) {
            last_render_seen_ = rendered;
            last_render_move_ = now;
        }
        forgetPlayed();
        if (logging_) {
            const unsigned underflows = engine_->underflows();
            if (underflows < underflows_told_) underflows_told_ = 0;  // a new stream counts afresh
            if (underflows > underflows_told_) log(now, "the server found the output empty: a gap heard (" + std::to_string(underflows) + " so far)");
            underflows_told_ = underflows;
        }
        noticeTelling(now);
        const bool failed = engine_->outputFailed();
        const bool dead = failed || (phase_ == OutputPhase::untold ? now - started_at_ >= silent_start_limit
                                                                   : now - last_render_move_ >= dead_output_after);
        if (dead) {
            if (logging_) log(now, failed ? "output failed: " + engine_->outputFailure() : std::string("output dead"));
            // What it had queued must never play when a server comes back.
            engine_->removeScheduled();
            stopped = takeOutput(now);
        } else if (now >= all_heard_by_ + idle_stop_delay) {
            queued_.clear();
            moveTo(OutputPhase::stopped, now);
            stopped = engine_->idleOutput();
        } else if (phase_ == OutputPhase::rough || phase_ == OutputPhase::anchored) {
            // (An output with no playback anchored on it yet has nothing to follow.)
            followOutput(now, false);
        }
    }
    // The driver's thread may take a while to end; the GUI thread must not wait for it.
    stopped.reset();
}

void SequencedPort::watch() {
    for (;;) {
        {
            MutexLock lock(mutex_);
            while (!stopping_ && phase_ == OutputPhase::stopped && !prepare_wanted_) mutex_.wait(watcher_wake_);
            if (stopping_) return;
            if (!prepare_wanted_) {
                // A whole interval between looks, whatever wakes the watcher meanwhile: the
                // heard filter's window counts in looks.
                const auto next_look = std::chrono::steady_clock::now() + watch_interval;
                while (!stopping_ && !mutex_.waitUntil(watcher_wake_, next_look)) {
                }
                if (stopping_) return;
            }
        }
        serviceOutput();
    }
}

}  // namespace battues
