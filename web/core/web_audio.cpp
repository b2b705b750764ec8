/*
 * Carries audio requests from C++ to the page's battuesSound object through small JavaScript
 * bridges. Each note's held part and numbered releases go over first; later calls name them by key
 * and release index. Times pass unchanged, in seconds of the audio context's clock.
 */
#include "web/core/web_audio.h"

#include <emscripten.h>

// The typeof test lets a page without battuesSound answer 0 instead of throwing.
EM_JS(int, audio_available, (), {
    return typeof battuesSound !== "undefined" && battuesSound.available() ? 1 : 0;
});
// HEAP16 counts in 16-bit units, so the byte address is halved: 4096 becomes index 2048.
EM_JS(void, audio_add_note, (int key, int rate, const short* held, int frames), {
    battuesSound.addNote(key, rate, HEAP16.subarray(held >> 1, (held >> 1) + frames));
});
EM_JS(void, audio_add_release, (int key, int index, const short* tail, int frames), {
    battuesSound.addRelease(key, index, HEAP16.subarray(tail >> 1, (tail >> 1) + frames));
});
EM_JS(int, audio_running, (), { return battuesSound.running() ? 1 : 0; });
EM_JS(int, audio_starting, (), { return battuesSound.starting() ? 1 : 0; });
EM_JS(double, audio_heard, (), { return battuesSound.heardNow(); });
EM_JS(double, audio_rendered, (), { return battuesSound.renderedNow(); });
EM_JS(void, audio_resume, (), { battuesSound.resume(); });
EM_JS(void, audio_start_held, (int voice, int key, double at), {
    battuesSound.startHeld(voice, key, at);
});
EM_JS(void, audio_release, (int voice, int key, int release, double at), {
    battuesSound.release(voice, key, release, at);
});

namespace battues::web {

bool BrowserAudio::available() { return audio_available() != 0; }

void BrowserAudio::loadNote(const NoteSound& note, int rate) {
    audio_add_note(note.key, rate, note.held.data(), static_cast<int>(note.held.size()));
    // The position in note.releases becomes the release's number, which release() must use later.
    for (std::size_t i = 0; i < note.releases.size(); ++i)
        audio_add_release(note.key, static_cast<int>(i), note.releases[i].tail.data(),
                          static_cast<int>(note.releases[i].tail.size()));
}

AudioReading BrowserAudio::read() {
    AudioReading reading;
    reading.running = audio_running() != 0;
    // Asked only when not running, so both flags are never true together.
    reading.starting = !reading.running && audio_starting() != 0;
    reading.heard = audio_heard();
    reading.rendered = audio_rendered();
    return reading;
}

void BrowserAudio::resume() { audio_resume(); }
void BrowserAudio::startHeld(int voice, int key, double at) { audio_start_held(voice, key, at); }
void BrowserAudio::release(int voice, int key, int release, double at) {
    audio_release(voice, key, release, at);
}

}  // namespace battues::web
