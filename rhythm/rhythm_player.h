#pragma once
// The rhythm player: seven accented cycles of a pattern string, then a closing note.

#include <functional>
#include <string>

#include "common/clock.h"
#include "rhythm/metre_catalogue.h"
#include "midi/tmidi.h"
#include "rhythm/playback_watcher.h"

namespace battues {

namespace rhythm {
inline constexpr int cycles = 7;
inline constexpr int click_ms = 40;
inline constexpr int cycle_accent_note = 84;
inline constexpr int group_accent_note = 72;
inline constexpr int plain_note = 60;
inline constexpr int closing_note = 84;
}  // namespace rhythm

// The playing unit in whole ms: unite / 1.114, the nearest whole number, ties to even.
int playingUnit(double unite);

class RhythmPlayer {
public:
    // `showUnit` receives the playing unit's text (hidden Label1); `pump` handles pending
    // window messages.
    RhythmPlayer(TMidi& midi, Clock& clock, std::function<void(const std::string&)> showUnit,
                 std::function<void()> pump);

    // Plays `metre` for the question numbered `nbquestions` at the start: clears `arret`, then
    // after every note handles pending messages and returns at once when `arret` is set or a
    // newer question has been asked meanwhile (`nbquestions` has changed). Copies the pattern
    // and unit at the start, so nested playbacks do not change what this one plays.
    // A `watcher` is told of every note when it is heard; the wait after a note is cut at that
    // instant and goes on to the same deadline, so the watcher never moves a note.
    void Audition(const CurrentMetre& metre, bool& arret, const std::int32_t& nbquestions,
                  PlaybackWatcher* watcher = nullptr);

private:
    // Waits `ms` after the note just played, telling `watcher` when the note is heard.
    void waitTellingWhenHeard(int ms, PlaybackWatcher& watcher, const HeardNote& note);

    TMidi& midi_;
    Clock& clock_;
    std::function<void(const std::string&)> showUnit_;
    std::function<void()> pump_;
};

}  // namespace battues
