#pragma once
// Where a sequenced port's audio output stands. The port moves between these phases in one
// place and reads every decision from them.
//
//   stopped --start--> starting --told--> unanchored --a playback--> rough --a drift or a stall
//      ^                  |                   ^                        |    followed, or the
//      |                  +--not told yet--> untold                    v    next playback
//      |                                                           anchored
//      +-- idle, dead or failed, from any phase but starting (and failed as it starts)

namespace battues {

enum class OutputPhase {
    // No output renders: none started yet, paused after a silence, or torn down.
    stopped,
    // Just started: a sender waits, the port's lock given up, for it to tell what it plays. The
    // watcher leaves it alone.
    starting,
    // Running, but it cannot tell yet what is heard (its server has not started playing it):
    // note ons are dropped, and it is dead after silent_start_limit.
    untold,
    // It tells what is heard; no playback is anchored on it yet.
    unanchored,
    // A playback is anchored on too few reports, which may be off by their wander: a drift
    // within the wander seen since the anchor is not followed.
    rough,
    // The mapping rests on the smoothed reports: a drift beyond drift_limit is followed.
    anchored,
};

// The phase's name, for the port's log.
constexpr const char* phaseName(OutputPhase phase) {
    switch (phase) {
        case OutputPhase::stopped: return "stopped";
        case OutputPhase::starting: return "starting";
        case OutputPhase::untold: return "untold";
        case OutputPhase::unanchored: return "unanchored";
        case OutputPhase::rough: return "rough";
        case OutputPhase::anchored: return "anchored";
    }
    return "?";
}

}  // namespace battues
