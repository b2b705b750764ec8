#include "winsound/note_mixer.h"

#include <algorithm>

namespace battues {

namespace {
constexpr float full_scale = 32768.0f;

// Adds `count` mono samples to both sides of `out`.
void addSamples(float* out, const std::int16_t* samples, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const float value = static_cast<float>(samples[i]) / full_scale;
        out[i * NoteMixer::channels] += value;
        out[i * NoteMixer::channels + 1] += value;
    }
}
}  // namespace

NoteMixer::NoteMixer(const NoteTable& table) : table_(table) { voices_.reserve(max_voices); }

void NoteMixer::noteOn(int key) {
    const NoteSound* note = table_.find(key);
    if (!note) return;
    noteOff(key);
    if (voices_.size() == max_voices) voices_.erase(voices_.begin());
    voices_.push_back({note, nullptr, false, 0});
}

void NoteMixer::release(Voice& voice) const {
    if (voice.in_tail || voice.release) return;
    // The first length carried at or after how long the note has been held.
    const auto& releases = voice.note->releases;
    const auto at_or_after = std::find_if(releases.begin(), releases.end(),
                                          [&](const NoteRelease& r) { return r.held_frames >= voice.position; });
    voice.release = at_or_after == releases.end() ? &releases.back() : &*at_or_after;
}

void NoteMixer::noteOff(int key) {
    for (Voice& voice : voices_)
        if (voice.note->key == key) release(voice);
}

void NoteMixer::allNotesOff() {
    for (Voice& voice : voices_) release(voice);
}

bool NoteMixer::mixVoice(Voice& voice, float* out, std::size_t frames) const {
    std::size_t done = 0;
    while (done < frames) {
        // The held part ends at the chosen release's note off, else at the longest one's.
        const std::size_t held_end = voice.release ? voice.release->held_frames : voice.note->held.size();
        if (!voice.in_tail && voice.position >= held_end) {
            if (!voice.release) voice.release = &voice.note->releases.back();
            voice.in_tail = true;
            voice.position = 0;
        }
        const std::vector<std::int16_t>& part = voice.in_tail ? voice.release->tail : voice.note->held;
        const std::size_t part_end = voice.in_tail ? part.size() : held_end;
        if (voice.position >= part_end) return false;
        const std::size_t count = std::min(frames - done, part_end - voice.position);
        addSamples(out + done * channels, part.data() + voice.position, count);
        voice.position += count;
        done += count;
    }
    return !(voice.in_tail && voice.position >= voice.release->tail.size());
}

void NoteMixer::mix(float* interleaved, std::size_t frames) {
    std::fill(interleaved, interleaved + frames * channels, 0.0f);
    std::erase_if(voices_, [&](Voice& voice) { return !mixVoice(voice, interleaved, frames); });
}

}  // namespace battues
