// Makes the click templates the onset benchmark matches against: notes 84, 72 and 60 played
// alone several times into the running sound server, recorded from the sink's monitor, aligned
// and averaged. The notes are played by the program's own FluidSynth port (its settings, the
// SoundFont it loads), or with --carried as the browser build plays them: the carried notes,
// each click's held part and release tail joined as the web port joins them, through a plain
// playback stream. A FluidSynth template starts at its first sample above silence; a carried
// one at its note on, which is known (the first samples of a note are below one 16-bit step,
// and how many differs from pitch to pitch). Then checks the template detector on a mix of
// lone takes that it has not seen, placed at known instants on every metre's tightest
// schedule, against the plain threshold detector.
//
//   make_templates --source battues_null.monitor --rate 48000 --out templates.bin
//                  [--carried [--start-fraction F]]   (F: the parts read F of a frame late,
//                                                      by linear interpolation; default 0)
//
// Run it through bench/sound_at_press.sh or bench/web_sound.sh, which start the sound server.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/carried_clicks.h"
#include "bench/click_templates.h"
#include "bench/metre_fit.h"
#include "bench/monitor_capture.h"
#include "bench/onset_analysis.h"
#include "bench/pulse_playback.h"
#include "bench/template_detector.h"
#include "common/system_clock.h"
#include "sound/fluidsynth_port.h"
#include "midi/tmidi.h"
#include "rhythm/metre_catalogue.h"
#include "rhythm/rhythm_player.h"

namespace {

using namespace battues;

constexpr int notes[] = {rhythm::cycle_accent_note, rhythm::group_accent_note, rhythm::plain_note};
// The first round only starts the output; the others become the templates and the check.
constexpr int rounds = 5;
// Long enough for every tail to reach digital silence before the next note.
constexpr int note_spacing_ms = 1800;
constexpr double silence_between_takes_s = 0.2;
constexpr int drain_ms = 3000;
// The carried clicks' stream starts with this much silence, and is recorded this much past its
// end (the monitor's own latency).
constexpr int carried_lead_in_ms = 500;
constexpr int carried_after_ms = 500;
constexpr double ms_per_s = 1000.0;
constexpr int checked_cycles = 3;
// The threshold detector looks this long before its window for the tail it must rise above.
constexpr double threshold_baseline_ms = 10;
constexpr double threshold_window_before_ms = 8;
constexpr double threshold_window_after_ms = 15;

struct Options {
    std::string source = "battues_null.monitor";
    int rate = 48000;
    std::string out = "templates.bin";
    bool carried = false;                 // the browser build's sound, not FluidSynth's
    std::optional<double> start_fraction;  // with carried; none: sample for sample
};

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--carried") {
            options.carried = true;
            --i;
            continue;
        }
        if (i + 1 >= argc) throw std::invalid_argument("no value for " + name);
        if (name == "--source") options.source = argv[i + 1];
        else if (name == "--rate") options.rate = std::stoi(argv[i + 1]);
        else if (name == "--out") options.out = argv[i + 1];
        else if (name == "--start-fraction") options.start_fraction = std::stod(argv[i + 1]);
        else throw std::invalid_argument("unknown option " + name);
    }
    if (options.start_fraction && (!options.carried || *options.start_fraction < 0 || *options.start_fraction >= 1))
        throw std::invalid_argument("--start-fraction goes with --carried, from 0 up to 1");
    return options;
}

// Every round of the three notes, through the program's FluidSynth port.
bool playThroughFluidSynth() {
    FluidSynthPort port;
    SystemClock clock;
    TMidi midi(port, clock, [](const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); });
    if (midi.sortie == 0) return false;
    for (int round = 0; round <= rounds; ++round)
        for (int note : notes) {
            midi.joue(note, rhythm::click_ms);
            clock.sleep(note_spacing_ms - rhythm::click_ms);
        }
    // The last tail must be heard to its end, however late the output runs.
    clock.sleep(drain_ms);
    midi.ferme();
    return true;
}

// The same rounds as the browser build plays the notes, in one stream at the same spacing.
// Returns how many frames of each click come before its first sample above silence.
std::map<int, std::size_t> playCarried(const Options& options, const bench::MonitorCapture& capture) {
    const NoteTable table = bench::decodedCarriedNotes();
    if (table.rate != options.rate)
        throw std::invalid_argument("the carried notes are at " + std::to_string(table.rate) + " Hz, not " +
                                    std::to_string(options.rate));
    const double fraction = options.start_fraction.value_or(0);
    std::printf("carried notes at %d Hz, onset delay %.2f frames; parts read %.2f of a frame late\n", table.rate,
                table.onset_delay_frames, fraction);
    std::map<int, std::size_t> silent_lead;
    const auto frames = [&](int ms) { return static_cast<std::size_t>(ms) * static_cast<std::size_t>(table.rate) / 1000; };
    std::vector<float> stream(frames(carried_lead_in_ms), 0.f);
    for (int round = 0; round <= rounds; ++round)
        for (int note : notes) {
            const std::vector<float> click = bench::carriedClick(table, note, rhythm::click_ms, fraction);
            if (click.empty() || click.size() > frames(note_spacing_ms))
                throw std::runtime_error("note " + std::to_string(note) + " is not carried, or outlasts its spacing");
            silent_lead[note] = bench::firstAboveSilence(click, 0, click.size()).value_or(0);
            const std::size_t at = stream.size();
            stream.resize(at + frames(note_spacing_ms), 0.f);
            std::copy(click.begin(), click.end(), stream.begin() + static_cast<std::ptrdiff_t>(at));
        }
    bench::waitUntilInStep(capture);
    bench::playThroughServer(stream, table.rate, "");
    std::this_thread::sleep_for(std::chrono::milliseconds(carried_after_ms));
    for (const auto& [note, frames] : silent_lead)
        std::printf("note %d: %zu frames from its note on to its first sample above silence\n", note, frames);
    return silent_lead;
}

// Fractions of a sample the check places its clicks at, in turn: the detector must find them too.
constexpr double sub_sample_steps[] = {0.0, 0.25, 0.5, 0.75};
struct CheckResult {
    double template_max_ms = 0;
    double threshold_max_ms = 0;
    int wrong_notes = 0;
    int missed = 0;
    int clicks = 0;
};

// Mixes unseen takes along the metre's schedule at its smallest unit and compares both
// detectors' onsets with the true ones.
void checkMetre(int metre, const std::map<int, std::vector<float>>& unseen, const bench::TemplateSet& set,
                CheckResult& result) {
    const int unit = bench::possibleUnits(metre).front();
    const double per_ms = set.rate / ms_per_s;
    std::vector<double> truth;
    std::vector<int> truth_notes;
    auto schedule = bench::playbackSchedule(metre);
    const std::size_t per_cycle = (schedule.size() - 1) / rhythm::cycles;
    schedule.resize(per_cycle * checked_cycles);
    const std::size_t lead_in = set.rate / 10;
    std::vector<float> mix(lead_in + static_cast<std::size_t>((schedule.back().units * unit + 2000) * per_ms), 0.f);
    for (std::size_t k = 0; k < schedule.size(); ++k) {
        const auto& note = schedule[k];
        const double at = static_cast<double>(lead_in) + std::round(note.units * unit * per_ms) +
                          sub_sample_steps[k % std::size(sub_sample_steps)];
        bench::addShifted(mix, unseen.at(note.note), at, 1.0);
        truth.push_back(at);
        truth_notes.push_back(note.note);
    }
    const auto found = bench::detectClicks(mix, 0, mix.size(), set);
    result.clicks += static_cast<int>(truth.size());
    for (std::size_t k = 0; k < truth.size(); ++k) {
        const bench::DetectedClick* nearest = nullptr;
        for (const auto& click : found)
            if (click.match >= bench::click_match && (!nearest || std::fabs(click.onset - truth[k]) < std::fabs(nearest->onset - truth[k])))
                nearest = &click;
        if (!nearest || std::fabs(nearest->onset - truth[k]) > 5 * per_ms) {
            ++result.missed;
        } else {
            result.template_max_ms = std::max(result.template_max_ms, std::fabs(nearest->onset - truth[k]) / per_ms);
            if (nearest->note != truth_notes[k]) ++result.wrong_notes;
        }
        const auto from = static_cast<std::size_t>(truth[k] - threshold_window_before_ms * per_ms);
        const auto onset = bench::findOnset(mix, from,
                                            from + static_cast<std::size_t>((threshold_window_before_ms +
                                                                             threshold_window_after_ms) * per_ms),
                                            static_cast<std::size_t>(threshold_baseline_ms * per_ms));
        const double error = onset ? std::fabs(static_cast<double>(*onset) - truth[k]) / per_ms
                                   : threshold_window_after_ms;
        result.threshold_max_ms = std::max(result.threshold_max_ms, error);
    }
}

}  // namespace

int main(int argc, char** argv) try {
    const Options options = parse(argc, argv);
    bench::MonitorCapture capture(options.source, options.rate);
    std::map<int, std::size_t> silent_lead;  // carried: the frames a take lacks before its note on
    if (options.carried) silent_lead = playCarried(options, capture);
    else if (!playThroughFluidSynth()) return 1;
    const auto recording = capture.stop();
    const auto fromNoteOn = [&silent_lead](int note, std::vector<float> samples) {
        samples.insert(samples.begin(), silent_lead[note], 0.f);
        return samples;
    };
    const auto templateOf = [&](int note, const std::vector<std::vector<float>>& list) {
        bench::ClickTemplate click = bench::averageTakes(note, list, options.rate);
        click.samples = fromNoteOn(note, std::move(click.samples));
        return click;
    };

    // Which note each take is, counted back from the last (the output may drop a note while
    // it starts): takes lie whole note spacings apart.
    const auto takes = bench::cutTakes(recording, static_cast<std::size_t>(silence_between_takes_s * options.rate));
    const auto played = static_cast<long>((rounds + 1) * std::size(notes));
    const double spacing_frames = note_spacing_ms / ms_per_s * options.rate;
    std::map<int, std::vector<std::vector<float>>> by_note;
    long index = played - 1;
    for (std::size_t k = takes.size(); k-- > 0;) {
        if (k + 1 < takes.size())
            index -= std::lround(static_cast<double>(takes[k + 1].start - takes[k].start) / spacing_frames);
        // The first round only started the output.
        if (index >= static_cast<long>(std::size(notes)))
            by_note[notes[static_cast<std::size_t>(index) % std::size(notes)]].push_back(takes[k].samples);
    }
    std::printf("%zu takes heard of %ld notes played\n", takes.size(), played);
    for (const int note : notes)
        if (by_note[note].size() < 2) {
            std::fprintf(stderr, "make_templates: too few takes of note %d\n", note);
            return 1;
        }

    // Check: templates from all takes but the last, mixed from the last ones.
    bench::TemplateSet seen{options.rate, {}};
    std::map<int, std::vector<float>> unseen;
    for (auto& [note, list] : by_note) {
        unseen[note] = fromNoteOn(note, list.back());
        seen.clicks.push_back(templateOf(note, {list.begin(), list.end() - 1}));
    }
    // How far the take left out differs from the template of the others: zero when the path
    // renders every note identically (PulseAudio's fixed 2:1 resampling does).
    for (const auto& click : seen.clicks) {
        const auto& take = unseen.at(click.note);
        double difference = 0, energy = 0;
        for (std::size_t i = 0; i < click.samples.size() && i < take.size(); ++i) {
            difference += (take[i] - click.samples[i]) * static_cast<double>(take[i] - click.samples[i]);
            energy += static_cast<double>(click.samples[i]) * click.samples[i];
        }
        std::printf("note %d: the unseen take differs from the template by %.1f dB\n", click.note,
                    difference > 0 ? 10 * std::log10(difference / energy) : -std::numeric_limits<double>::infinity());
    }
    CheckResult check;
    for (int metre = 1; metre <= metre_count; ++metre) checkMetre(metre, unseen, seen, check);
    std::printf("detector check on %d clicks of unseen takes (every metre, 3 cycles at its smallest unit,\n  placed at 0, 1/4, 1/2 and 3/4 of a sample):\n"
                "  template detector: max error %.1f us, %d wrong notes, %d missed\n"
                "  threshold detector: max error %.3f ms\n",
                check.clicks, check.template_max_ms * ms_per_s, check.wrong_notes, check.missed, check.threshold_max_ms);

    bench::TemplateSet all{options.rate, {}};
    for (auto& [note, list] : by_note) {
        all.clicks.push_back(templateOf(note, list));
        std::printf("template %d: %zu takes, %.0f ms long\n", note, list.size(),
                    all.clicks.back().samples.size() * ms_per_s / options.rate);
    }
    if (!bench::saveTemplates(all, options.out)) {
        std::fprintf(stderr, "make_templates: cannot write %s\n", options.out.c_str());
        return 1;
    }
    return 0;
} catch (const std::exception& error) {
    std::fprintf(stderr, "make_templates: %s\n", error.what());
    return 1;
}
