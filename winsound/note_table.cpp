#include "winsound/note_table.h"

#include <algorithm>

#include "winsound/note_codec.h"

namespace battues {

namespace {
constexpr int ms_per_second = 1000;

std::optional<std::vector<std::int16_t>> decodePart(const CarriedNotes& carried, const CarriedPart& part) {
    if (part.offset > carried.bytes.size() || part.bytes > carried.bytes.size() - part.offset) return std::nullopt;
    return decodeSamples(carried.bytes.subspan(part.offset, part.bytes), part.frames);
}
}  // namespace

const NoteSound* NoteTable::find(int key) const {
    const auto found = std::find_if(notes.begin(), notes.end(), [key](const NoteSound& note) { return note.key == key; });
    return found == notes.end() ? nullptr : &*found;
}

std::optional<NoteTable> decodeNoteTable(const CarriedNotes& carried, std::string& problem) {
    NoteTable table;
    table.rate = carried.rate;
    table.onset_delay_frames = carried.onset_delay_frames;
    for (const CarriedNote& carried_note : carried.notes) {
        NoteSound note;
        note.key = carried_note.key;
        auto held = decodePart(carried, carried_note.held);
        if (!held) {
            problem = "the held part of note " + std::to_string(note.key) + " cannot be decoded";
            return std::nullopt;
        }
        note.held = std::move(*held);
        for (const CarriedRelease& release : carried_note.releases) {
            auto tail = decodePart(carried, release.tail);
            if (!tail) {
                problem = "the tail of note " + std::to_string(note.key) + " after " + std::to_string(release.held_ms) +
                          " ms cannot be decoded";
                return std::nullopt;
            }
            const auto held_frames = static_cast<std::size_t>(release.held_ms) * static_cast<std::size_t>(carried.rate) / ms_per_second;
            note.releases.push_back({held_frames, std::move(*tail)});
        }
        table.notes.push_back(std::move(note));
    }
    if (!playableNoteTable(table, problem)) return std::nullopt;
    return table;
}

bool playableNoteTable(const NoteTable& table, std::string& problem) {
    if (table.rate <= 0 || table.rate % ms_per_second != 0) {
        problem = "the notes' rate, " + std::to_string(table.rate) + " Hz, is not a whole number of frames per ms";
        return false;
    }
    for (const NoteSound& note : table.notes) {
        const bool ordered = std::adjacent_find(note.releases.begin(), note.releases.end(),
                                                [](const NoteRelease& a, const NoteRelease& b) {
                                                    return a.held_frames >= b.held_frames;
                                                }) == note.releases.end();
        if (note.releases.empty() || !ordered || note.releases.back().held_frames != note.held.size()) {
            problem = "note " + std::to_string(note.key) + " has no release at the end of its held part, or releases out of order";
            return false;
        }
    }
    return true;
}

}  // namespace battues
