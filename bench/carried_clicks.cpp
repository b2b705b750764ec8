#include "bench/carried_clicks.h"

#include <cmath>
#include <stdexcept>

#include "winsound/carried_notes.h"

namespace battues::bench {

namespace {
constexpr double full_scale = 32768.0;
constexpr int ms_per_s = 1000;

// The release the web port picks for a note off `held_frames` after the note on.
const NoteRelease& nearestRelease(const NoteSound& note, double held_frames) {
    const NoteRelease* nearest = &note.releases.front();
    for (const NoteRelease& each : note.releases)
        if (std::fabs(static_cast<double>(each.held_frames) - held_frames) <
            std::fabs(static_cast<double>(nearest->held_frames) - held_frames))
            nearest = &each;
    return *nearest;
}
}  // namespace

std::vector<float> carriedClick(const NoteTable& table, int key, int held_ms, double start_fraction) {
    const NoteSound* note = table.find(key);
    if (note == nullptr || note->releases.empty() || table.rate <= 0) return {};
    const auto held_frames = static_cast<std::size_t>(held_ms) * static_cast<std::size_t>(table.rate) / ms_per_s;
    const NoteRelease& release = nearestRelease(*note, static_cast<double>(held_frames));
    // The held part stops where the tail starts: both at the note off, however long the tail's
    // own render held the note.
    std::vector<double> joined;
    for (std::size_t i = 0; i < held_frames && i < note->held.size(); ++i) joined.push_back(note->held[i] / full_scale);
    for (const std::int16_t sample : release.tail) joined.push_back(sample / full_scale);
    // Output frame j reads the buffer at j - start_fraction: frame 0 is the part's first frame
    // weighted by what is left of it after the fraction, the silence before it the rest.
    std::vector<float> out(joined.size() + (start_fraction > 0 ? 1 : 0));
    for (std::size_t j = 0; j < out.size(); ++j) {
        const double current = j < joined.size() ? joined[j] : 0.0;
        const double previous = j > 0 ? joined[j - 1] : 0.0;
        out[j] = static_cast<float>((1 - start_fraction) * current + start_fraction * previous);
    }
    return out;
}

NoteTable decodedCarriedNotes() {
    std::string problem;
    std::optional<NoteTable> table = decodeNoteTable(carriedNotes(), problem);
    if (!table || !playableNoteTable(*table, problem)) throw std::runtime_error("the carried notes: " + problem);
    return std::move(*table);
}

}  // namespace battues::bench
