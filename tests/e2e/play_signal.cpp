// Plays a feedback signal, a list of notes or a metre through the real sound path (TMidi, the
// platform's sound port: FluidSynth on Linux, the carried notes on Windows; the system clock),
// for the end-to-end sound tests and the benchmarks.
//
//   play_signal [--soundfonts PATH[:PATH...]] [--linger S] [--wait-go]
//               [bravo | erreur | hasard | metre INDEX UNITE | NOTE...]
//
// --soundfonts replaces the SoundFont search list ("" searches nowhere; Linux only); --linger
// keeps the program alive and silent S seconds after playing (to measure what silence costs);
// --wait-go plays once for every line that comes on the standard input, until it closes (a
// test's playbacks after silence). NOTEs are MIDI note numbers, each played for note_ms through
// joue(); a metre of the catalogue (1 to 30) is played by the rhythm player at UNITE ms.
// Exit status: 0 when played, 3 when the port found no output device (its explanation is on
// stderr), 2 for bad arguments.

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/system_clock.h"
#include "midi/tmidi.h"
#include "rhythm/metre_catalogue.h"
#include "rhythm/rhythm_player.h"
#include "sound/sequenced_port.h"
#include "tests/e2e/play_port.h"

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
              << "usage: play_signal [--soundfonts PATH[:PATH...]] [--linger S] [--wait-go]\n"
                 "                   [bravo | erreur | hasard | metre INDEX UNITE | NOTE...]\n";
    return exit_bad_arguments;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::optional<std::vector<std::string>> soundfonts;
    int linger_s = 0;
    bool wait_go = false;
    while (!args.empty() && (args[0] == "--wait-go" || (args.size() >= 2 && (args[0] == "--soundfonts" || args[0] == "--linger")))) {
        if (args[0] == "--wait-go") {
            wait_go = true;
            args.erase(args.begin());
            continue;
        }
        if (args[0] == "--soundfonts") soundfonts = splitPaths(args[1]);
        else linger_s = std::atoi(args[1].c_str());
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty()) args.push_back("bravo");

    std::vector<int> notes;
    const bool signal = args.size() == 1 && (args[0] == "bravo" || args[0] == "erreur" || args[0] == "hasard");
    battues::CurrentMetre metre;
    const bool playing_metre = args[0] == "metre";
    if (playing_metre) {
        const int index = args.size() == 3 ? std::atoi(args[1].c_str()) : 0;
        metre.unite = args.size() == 3 ? std::atof(args[2].c_str()) : 0;
        if (index < 1 || index > battues::metre_count || metre.unite <= 0)
            return usage("metre INDEX (1 to 30) UNITE (ms)");
        metre.motif = battues::metreEntry(index).pattern;
    } else if (!signal) {
        for (const auto& arg : args) {
            char* end = nullptr;
            const long note = std::strtol(arg.c_str(), &end, 10);
            if (arg.empty() || *end != '\0' || note < lowest_note || note > highest_note)
                return usage("not a signal nor a MIDI note number: \"" + arg + "\"");
            notes.push_back(static_cast<int>(note));
        }
    }

    const auto port = makePlayPort(soundfonts);
    battues::SystemClock clock;
    bool no_device = false;
    battues::TMidi midi(*port, clock, [&](const std::string& message) {
        no_device = true;
        std::cerr << message << '\n';
    });
    if (no_device) {
        std::cout << "devices 0" << std::endl;
        midi.ferme();
        return exit_no_device;
    }
    const auto* sequenced = dynamic_cast<const battues::SequencedPort*>(port.get());
    std::cout << "devices 1 driver " << (sequenced ? sequenced->driverName() : std::string()) << std::endl;
    // Once, or once for every line on the standard input until it closes.
    std::string go;
    while (!wait_go || std::getline(std::cin, go)) {
        if (playing_metre) {
            bool arret = false;
            const std::int32_t question = 1;
            battues::RhythmPlayer player(midi, clock, [](const std::string&) {}, [] {});
            player.Audition(metre, arret, question);
        } else if (!signal) {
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
        if (!wait_go) break;
    }
    midi.ferme();
    // Let the scheduled notes and their release sound before the synth goes away.
    clock.sleep(static_cast<int>(battues::SequencedPort::latency.count()) + release_ms);
    clock.sleep(linger_s * ms_per_second);
    return 0;
}
