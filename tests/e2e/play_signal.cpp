// Plays a feedback signal or a list of notes through the real sound path (TMidi, the FluidSynth
// port, the system clock), for the end-to-end sound tests.
//
//   play_signal [--soundfonts PATH[:PATH...]] [--linger S] [bravo | erreur | hasard | NOTE...]
//
// --soundfonts replaces the SoundFont search list ("" searches nowhere); --linger keeps the
// program alive and silent S seconds after playing (to measure what silence costs). NOTEs are MIDI note
// numbers, each played for note_ms through joue(). Exit status: 0 when played, 3 when the port
// found no output device (its explanation is on stderr), 2 for bad arguments.

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "common/system_clock.h"
#include "sound/fluidsynth_port.h"
#include "midi/tmidi.h"

namespace {

constexpr int note_ms = 40;
constexpr int gap_ms = 260;
constexpr int release_ms = 500;
constexpr int ms_per_second = 1000;
constexpr int exit_bad_arguments = 2;
constexpr int exit_no_device = 3;
constexpr int lowest_note = 0;
constexpr int highest_note = 127;

std::vector<std::string> splitPaths(const std::string& list) {
    std::vector<std::string> paths;
    std::stringstream stream(list);
    for (std::string path; std::getline(stream, path, ':');)
        if (!path.empty()) paths.push_back(path);
    return paths;
}

int usage(const std::string& problem) {
    std::cerr << "play_signal: " << problem << "\n"
              << "usage: play_signal [--soundfonts PATH[:PATH...]] [--linger S] [bravo | erreur | hasard | NOTE...]\n";
    return exit_bad_arguments;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    auto soundfonts = battues::defaultSoundFontPaths();
    int linger_s = 0;
    while (args.size() >= 2 && (args[0] == "--soundfonts" || args[0] == "--linger")) {
        if (args[0] == "--soundfonts") soundfonts = splitPaths(args[1]);
        else linger_s = std::atoi(args[1].c_str());
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty()) args.push_back("bravo");

    std::vector<int> notes;
    const bool signal = args.size() == 1 && (args[0] == "bravo" || args[0] == "erreur" || args[0] == "hasard");
    if (!signal) {
        for (const auto& arg : args) {
            char* end = nullptr;
            const long note = std::strtol(arg.c_str(), &end, 10);
            if (arg.empty() || *end != '\0' || note < lowest_note || note > highest_note)
                return usage("not a signal nor a MIDI note number: \"" + arg + "\"");
            notes.push_back(static_cast<int>(note));
        }
    }

    battues::FluidSynthPort port(soundfonts);
    battues::SystemClock clock;
    bool no_device = false;
    battues::TMidi midi(port, clock, [&](const std::string& message) {
        no_device = true;
        std::cerr << message << '\n';
    });
    if (no_device) {
        std::cout << "devices 0" << std::endl;
        midi.ferme();
        return exit_no_device;
    }
    std::cout << "devices 1 driver " << port.driverName() << std::endl;

    if (!signal) {
        for (int note : notes) {
            midi.joue(note, note_ms);
            clock.sleep(gap_ms);
        }
    } else if (args[0] == "bravo") {
        midi.bravo();
    } else if (args[0] == "erreur") {
        midi.erreur();
    } else {
        midi.hasard();
    }
    midi.ferme();
    // Let the scheduled notes and their release sound before the synth goes away.
    clock.sleep(static_cast<int>(battues::FluidSynthPort::latency.count()) + release_ms);
    clock.sleep(linger_s * ms_per_second);
    return 0;
}
