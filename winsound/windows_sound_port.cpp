/*
 * Builds the Windows output by handing SequencedPort an engine that takes the carried notes and a
 * WASAPI device; the class adds no behaviour of its own.
 */
#include "winsound/windows_sound_port.h"

#include "common/monotonic_clock.h"
#include "sound/sequenced_port.h"
#include "winsound/carried_notes.h"
#include "winsound/rendered_notes_engine.h"
#include "winsound/wasapi_device.h"

namespace battues {

namespace {
class WindowsSoundPort final : public SequencedPort {
public:
    explicit WindowsSoundPort(std::ostream& diagnostics)
        : SequencedPort(std::make_unique<RenderedNotesEngine>(carriedNotes(), std::make_unique<WasapiDevice>()),
                        steady_clock_, diagnostics, Watching::own_thread) {}

private:
    // Static because the base constructor takes the clock before any ordinary member of this class
    // would be constructed.
    static const SteadyMonotonicClock steady_clock_;
};

const SteadyMonotonicClock WindowsSoundPort::steady_clock_;
}  // namespace

std::unique_ptr<SequencedPort> makeWindowsSoundPort(std::ostream& diagnostics) {
    return std::make_unique<WindowsSoundPort>(diagnostics);
}

}  // namespace battues
