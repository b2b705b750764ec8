// Renders every note the program can send, at each length it sends it, with FluidSynth from the
// General MIDI SoundFont that the Linux program plays (the same search, the same synthesizer
// settings), and writes them as the source of the Windows program's carried notes.
//
//   render_notes OUTPUT.cpp
//
// Each note is rendered alone by a synthesizer made afresh (FluidSynth is then deterministic),
// held for its length, released, and rendered on until its tail has died out; at twice the
// carried rate, then halved by the Linux engine's own filter. Two lengths of one pitch must
// start alike up to the shorter one's note off: the tool checks it, and carries that start
// once. Exit status 0 when written, 1 when no SoundFont loads or a render goes wrong.

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "midi/tmidi.h"
#include "rhythm/rhythm_player.h"
#include "sound/fluidsynth_handles.h"
#include "sound/halfband_decimator.h"
#include "sound/soundfont_search.h"
#include "winsound/note_codec.h"

namespace {

using namespace battues;

// The Linux engine's settings (sound/fluidsynth_engine.cpp): the bare instrument, at the gain
// that leaves the loudest note under full scale, rendered at twice the output rate.
constexpr int reverb_active = 0;
constexpr int chorus_active = 0;
constexpr double synth_gain = 2.5;
constexpr int carried_rate = 48000;
constexpr int synth_rate = 2 * carried_rate;
constexpr int channel = 0;  // MIDI channel 1, with its default instrument (program 0)
constexpr int ms_per_second = 1000;
// The tail is rendered in chunks until one is silent throughout; one that sounds this long
// after its note off is not a note's tail.
constexpr int chunk_ms = 100;
constexpr int longest_tail_ms = 10000;
constexpr float full_scale = 32768.0f;
constexpr int bytes_per_line = 16;

int synthFrames(int ms) { return ms * (synth_rate / ms_per_second); }
std::size_t carriedFrames(int ms) { return static_cast<std::size_t>(ms) * (carried_rate / ms_per_second); }

// Every note the program can send, with the lengths it sends it at.
std::map<int, std::set<int>> programNotes() {
    std::map<int, std::set<int>> notes;
    for (const int key : {rhythm::cycle_accent_note, rhythm::group_accent_note, rhythm::plain_note, rhythm::closing_note})
        notes[key].insert(rhythm::click_ms);
    const auto addText = [&notes](const std::string& text, int ms) {
        for (std::size_t i = 0; i + 1 < text.size(); i += 2) notes[(text[i] - '0') * 10 + (text[i + 1] - '0')].insert(ms);
    };
    addText(midi_signals::bravo_notes, midi_signals::bravo_note_ms);
    addText(midi_signals::erreur_notes, midi_signals::erreur_note_ms);
    for (int key = midi_signals::hasard_lowest_note;
         key < midi_signals::hasard_lowest_note + midi_signals::hasard_draw_size; ++key)
        notes[key].insert(midi_signals::hasard_note_ms);
    return notes;
}

std::int16_t carried(float sample) {
    return static_cast<std::int16_t>(std::clamp(std::lrint(sample * full_scale), -32768L, 32767L));
}

class NoteRenderer {
public:
    // Finds the SoundFont as the Linux engine does: the first of the usual places that loads.
    NoteRenderer() {
        const fluid::Settings settings(new_fluid_settings());
        const fluid::Synth synth(settings ? new_fluid_synth(settings.get()) : nullptr);
        const int id = synth ? loadFirstSoundFont(synth.get(), defaultSoundFontPaths()) : -1;
        if (id < 0) throw std::runtime_error(std::string("no General MIDI SoundFont loads (install ") + soundfont_package + ")");
        soundfont_ = fluid_sfont_get_name(fluid_synth_get_sfont_by_id(synth.get(), id));
    }
    const std::string& soundfont() const { return soundfont_; }

    // `key` held for `held_ms`, then to the end of its tail: mono, at the carried rate.
    std::vector<std::int16_t> render(int key, int held_ms) const {
        fluid::Settings settings(new_fluid_settings());
        if (!settings) throw std::runtime_error("FluidSynth's settings could not be made");
        fluid_settings_setint(settings.get(), "synth.reverb.active", reverb_active);
        fluid_settings_setint(settings.get(), "synth.chorus.active", chorus_active);
        fluid_settings_setnum(settings.get(), "synth.gain", synth_gain);
        fluid_settings_setnum(settings.get(), "synth.sample-rate", synth_rate);
        fluid::Synth synth(new_fluid_synth(settings.get()));
        if (!synth) throw std::runtime_error("the FluidSynth synthesizer could not be made");
        if (loadFirstSoundFont(synth.get(), {soundfont_}) < 0) throw std::runtime_error("cannot load " + soundfont_ + " again");

        HalfbandDecimator halve;
        std::vector<std::int16_t> out;
        const auto renderFrames = [&](int frames) {
            std::vector<float> left(static_cast<std::size_t>(frames)), right(left.size()), mono(left.size());
            fluid_synth_write_float(synth.get(), frames, left.data(), 0, 1, right.data(), 0, 1);
            for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = (left[i] + right[i]) / 2;
            std::vector<float> halved(mono.size() / 2);
            halve.process(mono.data(), mono.size(), halved.data(), 1);
            bool silent = true;
            for (const float sample : halved) {
                out.push_back(carried(sample));
                silent = silent && out.back() == 0;
            }
            return silent;
        };
        fluid_synth_noteon(synth.get(), channel, key, midi_numbers::velocity);
        renderFrames(synthFrames(held_ms));
        fluid_synth_noteoff(synth.get(), channel, key);
        int tail_ms = 0;
        while (!renderFrames(synthFrames(chunk_ms)))
            if ((tail_ms += chunk_ms) > longest_tail_ms)
                throw std::runtime_error("note " + std::to_string(key) + " still sounds " + std::to_string(tail_ms) + " ms after its note off");
        const auto last_sound = std::find_if(out.rbegin(), out.rend(), [](std::int16_t s) { return s != 0; });
        out.erase(last_sound.base(), out.end());
        return out;
    }

private:
    std::string soundfont_;
};

struct Part {
    std::uint32_t offset = 0, bytes = 0, frames = 0;
};

class TableWriter {
public:
    Part add(std::span<const std::int16_t> samples) {
        const auto coded = encodeSamples(samples);
        const Part part{static_cast<std::uint32_t>(bytes_.size()), static_cast<std::uint32_t>(coded.size()),
                        static_cast<std::uint32_t>(samples.size())};
        bytes_.insert(bytes_.end(), coded.begin(), coded.end());
        raw_bytes_ += samples.size() * sizeof(std::int16_t);
        return part;
    }
    void addNote(int key, Part held, std::vector<std::pair<int, Part>> releases) {
        notes_.push_back({key, held, std::move(releases)});
    }

    void write(const std::string& path, const std::string& soundfont) const {
        const std::string written = path + ".part";
        {
            std::ofstream out(written, std::ios::binary | std::ios::trunc);
            out << "// Generated at build time by winsound/renderer/render_notes from " << soundfont
                << ": do not edit.\n#include \"winsound/carried_notes.h\"\n\nnamespace battues {\n\nnamespace {\n"
                << "constexpr std::uint8_t coded[] = {";
            for (std::size_t i = 0; i < bytes_.size(); ++i)
                out << (i % bytes_per_line == 0 ? "\n    " : " ") << static_cast<unsigned>(bytes_[i]) << ',';
            out << "\n};\n\n";
            for (const auto& note : notes_) {
                out << "constexpr CarriedRelease releases_" << note.key << "[] = {";
                for (const auto& [ms, tail] : note.releases) out << "{" << ms << ", " << text(tail) << "}, ";
                out << "};\n";
            }
            out << "\nconstexpr CarriedNote notes[] = {\n";
            for (const auto& note : notes_)
                out << "    {" << note.key << ", " << text(note.held) << ", releases_" << note.key << "},\n";
            out << "};\n\nconstexpr CarriedNotes table{" << carried_rate << ", " << HalfbandDecimator::delay_output_frames
                << ", coded, notes, \"" << soundfont << "\"};\n}  // namespace\n\n"
                << "const CarriedNotes& carriedNotes() { return table; }\n\n}  // namespace battues\n";
            if (!out.flush()) throw std::runtime_error("cannot write " + written);
        }
        std::filesystem::rename(written, path);
    }

    std::size_t codedBytes() const { return bytes_.size(); }
    std::size_t rawBytes() const { return raw_bytes_; }

private:
    static std::string text(const Part& part) {
        std::ostringstream text;
        text << '{' << part.offset << ", " << part.bytes << ", " << part.frames << '}';
        return text.str();
    }
    struct Note {
        int key;
        Part held;
        std::vector<std::pair<int, Part>> releases;
    };
    std::vector<std::uint8_t> bytes_;
    std::size_t raw_bytes_ = 0;
    std::vector<Note> notes_;
};

}  // namespace

int main(int argc, char** argv) try {
    if (argc != 2) {
        std::fprintf(stderr, "usage: render_notes OUTPUT.cpp\n");
        return 1;
    }
    const NoteRenderer renderer;
    TableWriter table;
    std::size_t releases = 0;
    for (const auto& [key, lengths] : programNotes()) {
        // The longest length's render holds the start every length shares.
        const int longest = *lengths.rbegin();
        const auto whole = renderer.render(key, longest);
        const std::size_t held_frames = carriedFrames(longest);
        if (whole.size() < held_frames) throw std::runtime_error("note " + std::to_string(key) + " is silent");
        const Part held = table.add(std::span(whole).first(held_frames));
        std::vector<std::pair<int, Part>> tails;
        for (const int ms : lengths) {
            const auto render = ms == longest ? whole : renderer.render(key, ms);
            const std::size_t off = carriedFrames(ms);
            if (render.size() < off || !std::equal(render.begin(), render.begin() + static_cast<std::ptrdiff_t>(off), whole.begin()))
                throw std::runtime_error("note " + std::to_string(key) + " at " + std::to_string(ms) +
                                         " ms does not start as at " + std::to_string(longest) + " ms");
            tails.emplace_back(ms, table.add(std::span(render).subspan(off)));
        }
        releases += tails.size();
        table.addNote(key, held, std::move(tails));
    }
    table.write(argv[1], renderer.soundfont());
    std::printf("render_notes: %zu notes, %zu lengths, from %s: %zu bytes coded (%zu raw)\n", programNotes().size(),
                releases, renderer.soundfont().c_str(), table.codedBytes(), table.rawBytes());
    return 0;
} catch (const std::exception& error) {
    std::fprintf(stderr, "render_notes: %s\n", error.what());
    return 1;
}
