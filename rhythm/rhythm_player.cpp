#include "rhythm/rhythm_player.h"

#include <algorithm>
#include <cmath>

#include "common/number_text.h"

namespace battues {

namespace {
int digitValue(char c) { return c >= '0' && c <= '9' ? c - '0' : 0; }
}  // namespace

int playingUnit(double unite) {
    // The divisor is the exact decimal 1.114: unite * 10000 / 11140, rounded half to even.
    return static_cast<int>(std::nearbyint(unite * 10000.0 / 11140.0));
}

RhythmPlayer::RhythmPlayer(TMidi& midi, Clock& clock,
                           std::function<void(const std::string&)> showUnit,
                           std::function<void()> pump)
    : midi_(midi), clock_(clock), showUnit_(std::move(showUnit)), pump_(std::move(pump)) {}

void RhythmPlayer::Audition(const CurrentMetre& metre, bool& arret,
                            const std::int32_t& nbquestions, PlaybackWatcher* watcher) {
    arret = false;
    const std::string pattern = metre.motif;
    const int unit = playingUnit(metre.unite);
    const std::int32_t question = nbquestions;
    showUnit_(wholeText(unit));

    const std::size_t groups = pattern.size() / 2;
    for (int cycle = 0; cycle < rhythm::cycles; ++cycle) {
        for (std::size_t group = 0; group < groups; ++group) {
            const int count = digitValue(pattern[2 * group]);
            const int units = digitValue(pattern[2 * group + 1]);
            for (int k = 0; k < count; ++k) {
                const NoteAccent accent = k > 0        ? NoteAccent::Plain
                                          : group == 0 ? NoteAccent::Cycle
                                                       : NoteAccent::Group;
                const int pitch = accent == NoteAccent::Plain   ? rhythm::plain_note
                                  : accent == NoteAccent::Cycle ? rhythm::cycle_accent_note
                                                                : rhythm::group_accent_note;
                midi_.joue(pitch, rhythm::click_ms);
                const HeardNote played{static_cast<int>(group), k, accent, midi_.lastNoteHeardAt()};
                pump_();
                // A stop, or a newer question asked meanwhile: the rest must not be heard.
                if (arret || nbquestions != question) {
                    if (watcher != nullptr) watcher->playbackStopped();
                    return;
                }
                const int wait = std::max(0, unit * units - rhythm::click_ms);
                if (watcher != nullptr) waitTellingWhenHeard(wait, *watcher, played);
                else clock_.sleep(wait);
            }
        }
    }
    midi_.joue(rhythm::closing_note, rhythm::click_ms);
    if (watcher != nullptr) {
        // The closing note falls where an eighth cycle's first note would, and lasts its beat.
        const int first_units = groups > 0 ? digitValue(pattern[1]) : 0;
        watcher->closingNoteSent({0, 0, NoteAccent::Cycle, midi_.lastNoteHeardAt()},
                                 std::chrono::milliseconds(unit * first_units));
    }
}

void RhythmPlayer::waitTellingWhenHeard(int ms, PlaybackWatcher& watcher, const HeardNote& note) {
    const TimelinePoint deadline = clock_.timelineNow() + std::chrono::milliseconds(ms);
    if (note.heard_at < deadline) clock_.sleepUntil(note.heard_at);
    const std::optional<TimelinePoint> out = watcher.noteHeard(note, deadline);
    if (out && *out < deadline) {
        clock_.sleepUntil(*out);
        watcher.lightOut();
    }
    clock_.sleepUntil(deadline);
}

}  // namespace battues
