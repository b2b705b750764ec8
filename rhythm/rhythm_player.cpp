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
                            const std::int32_t& nbquestions) {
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
                const int pitch = k > 0        ? rhythm::plain_note
                                  : group == 0 ? rhythm::cycle_accent_note
                                               : rhythm::group_accent_note;
                midi_.joue(pitch, rhythm::click_ms);
                pump_();
                // A stop, or a newer question asked meanwhile: the rest must not be heard.
                if (arret || nbquestions != question) return;
                clock_.sleep(std::max(0, unit * units - rhythm::click_ms));
            }
        }
    }
    midi_.joue(rhythm::closing_note, rhythm::click_ms);
}

}  // namespace battues
