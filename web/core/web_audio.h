#pragma once
// What the sound port asks of the browser's audio (web/page/sound.js, through web_audio.cpp):
// where the audio context stands, and the notes' samples started and released at an exact
// instant of its clock. Tests stand in a context of their own.

#include "winsound/note_table.h"

namespace battues::web {

// The audio context at one instant.
struct AudioReading {
    bool running = false;  // the context plays (unlocked by the pupil's first press)
    // The context time being heard now, in seconds; negative while the context cannot tell.
    double heard = -1;
    // The context time of the next frame it renders (currentTime): a note started before it
    // would sound late.
    double rendered = 0;
    // Not yet running, but starting for the first time, a gesture having asked it: its clock
    // stands at 0 until it plays, so a note started on it now sounds as the clock starts, never
    // late. The page stops what was started so if the context does not play within 150 ms.
    bool starting = false;
};

class WebAudio {
public:
    virtual ~WebAudio() = default;
    // Whether the browser has Web Audio at all.
    virtual bool available() = 0;
    // Hands over the samples of one note, before any plays.
    virtual void loadNote(const NoteSound& note, int rate) = 0;
    virtual AudioReading read() = 0;
    // Asks a suspended context to play (it only can once the pupil has pressed something).
    virtual void resume() = 0;
    // Starts note `key`'s held part as voice `voice`, its frame 0 at context time `at`.
    virtual void startHeld(int voice, int key, double at) = 0;
    // Ends voice `voice`'s held part at `at` and starts release `release` of its note there.
    virtual void release(int voice, int key, int release, double at) = 0;
};

// The browser's own.
class BrowserAudio final : public WebAudio {
public:
    bool available() override;
    void loadNote(const NoteSound& note, int rate) override;
    AudioReading read() override;
    void resume() override;
    void startHeld(int voice, int key, double at) override;
    void release(int voice, int key, int release, double at) override;
};

}  // namespace battues::web
