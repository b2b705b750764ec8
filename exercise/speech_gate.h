#pragma once
// Our speech never covers a metre: the pupil listens to its clicks, and a screen reader's voice
// over them (above all over the first, highest one) hides what must be heard. So what the
// exercise tells while a metre sounds is held, in order, and told once the metre's last click
// has been sent. A metre that has been told to stop (a press, STOP, the quit) sounds no more
// click: what is told then goes at once, followed by what was held, so an outcome is heard as
// soon as it is decided. Windows need do nothing for this: they receive ExerciseView::announce calls
// only when nothing sounds.

#include <functional>
#include <string>
#include <vector>

namespace battues {

class SpeechGate {
public:
    // `tell` passes a text on to the window; `stopping` says whether the metre playing has been
    // told to stop (the score record's `arret`).
    SpeechGate(std::function<void(const std::string&)> tell, std::function<bool()> stopping);

    // Tells `text` now, or after the metre that sounds. A text equal to the last one held is
    // held once (F1 pressed twice during a metre).
    void say(const std::string& text);

    // A metre's first click is about to be sent / its last click has been sent or it stopped.
    // Metres nest (a replay pressed during a metre): the outermost one's end releases.
    void metreStarts();
    void metreEnds();

    // Marks a metre's playback for its whole scope.
    class Metre {
    public:
        explicit Metre(SpeechGate& gate) : gate_(gate) { gate_.metreStarts(); }
        ~Metre() { gate_.metreEnds(); }
        Metre(const Metre&) = delete;
        Metre& operator=(const Metre&) = delete;

    private:
        SpeechGate& gate_;
    };

private:
    void release();

    std::function<void(const std::string&)> tell_;
    std::function<bool()> stopping_;
    int metres_ = 0;  // metres sounding, nested ones included
    std::vector<std::string> held_;
};

}  // namespace battues
