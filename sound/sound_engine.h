#pragma once
// The sound engine seam: a synthesizer with its sequencer and an audio output, as the port
// drives it. The real ones: FluidSynth with a General MIDI SoundFont on Linux
// (FluidSynthEngine), and on Windows the notes the program carries, mixed in memory into a WASAPI
// stream (RenderedNotesEngine); tests use a fake whose sequencer tick they move.
// Every call comes from the port with its lock held, except destroying a DetachedOutput (see
// sound/README.md and winsound/README.md for the threads and the lock order).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "midi/short_message.h"

namespace battues {

// An audio output taken away from the engine. Destroying it stops the audio driver, which may
// wait for the driver's thread (a period, or as long as a paused sound server stays paused):
// never destroy one while holding a lock that the GUI thread takes.
class DetachedOutput {
public:
    virtual ~DetachedOutput() = default;
};

class SoundEngine {
public:
    // Sequencer ticks: milliseconds of rendered audio, wrapping like an unsigned 32-bit counter.
    using Tick = std::uint32_t;

    virtual ~SoundEngine() = default;

    // Makes ready what plays the notes (FluidSynth's synthesizer and the first SoundFont that
    // loads; the Windows engine's decoded notes); on failure returns why, ready to be shown to
    // the user, else an empty text. Called once.
    virtual std::string setUp() = 0;
    // `what` went wrong, followed by whatever the engine's library said about it.
    virtual std::string describeFailure(const std::string& what) const = 0;

    // The audio drivers this engine can use, in the order to try them.
    virtual std::vector<std::string> driverOrder() const = 0;
    // The driver among them that plays on the sound card itself rather than through a sound
    // server, empty when there is none: once a server has served, the port asks only servers.
    virtual std::string directCardDriver() const { return {}; }
    // What the user is asked to look at when no output could be started, in this platform's
    // terms; empty when the engine has nothing to add.
    virtual std::string noOutputAdvice() const { return {}; }
    // The first of `drivers` that can play now, empty when none can. Where a driver allows it,
    // the question is asked without making an output run.
    virtual std::string findOutput(const std::vector<std::string>& drivers) = 0;
    // Makes ready, without rendering, what starting the first of `drivers` needs (a stream made
    // and kept paused), so that the first start is as quick as one after a silence. An engine
    // that has nothing to make ready does nothing.
    virtual void prepareOutput([[maybe_unused]] const std::vector<std::string>& drivers) {}
    // Starts the output on the first of `drivers` that starts; false when none does.
    virtual bool startOutput(const std::vector<std::string>& drivers) = 0;
    // The driver now running, empty when none is.
    virtual std::string driverName() const = 0;
    virtual bool outputRunning() const = 0;
    // Whether the running output's driver has reported a failure since it started.
    virtual bool outputFailed() const = 0;
    // Stops rendering for a while of silence. What can be kept ready to play again at once (a
    // paused stream) is kept; what must be torn down is handed back, null when nothing is.
    virtual std::unique_ptr<DetachedOutput> idleOutput() = 0;
    // Takes the output away, running or kept ready (nothing is rendered from then on); null
    // when there is none. The next start makes a new one.
    virtual std::unique_ptr<DetachedOutput> detachOutput() = 0;
    // The tick being heard at this instant, in fractional ms; empty while the running output
    // cannot tell yet (its server has not started playing it) and while none runs.
    virtual std::optional<double> heardTick() const = 0;
    // Why the output last failed or could not start, in its library's words; empty when the
    // engine cannot tell. For the port's log.
    virtual std::string outputFailure() const { return {}; }
    // How many gaps the server has reported in the running output (it found nothing to play),
    // since it started; 0 for an output that cannot tell. For the port's log.
    virtual unsigned underflows() const { return 0; }
    // `wake` is called (on the output's thread, under none of the port's locks) when the
    // heard tick becomes known or the output fails. Set once, before any output starts.
    virtual void setWakeUp(std::function<void()> wake) = 0;

    // The sequencer's present: how much audio has been rendered.
    virtual Tick tick() const = 0;
    // Queues a message to be played when the sequencer reaches `at`.
    virtual void schedule(const ShortMessage& message, Tick at) = 0;
    // Plays a message at once, without audio running (a silence, a note off).
    virtual void applyNow(const ShortMessage& message) = 0;
    // Removes every message queued and not yet played.
    virtual void removeScheduled() = 0;
    // Ends every voice at once, release and all, with no output running: a note sounding when
    // its output was lost stands frozen in the synthesizer, and would otherwise go on from
    // where it stood on the next output.
    virtual void cutVoices() = 0;
};

}  // namespace battues
