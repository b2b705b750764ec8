#include "exercise/speech_gate.h"

#include <utility>

namespace battues {

SpeechGate::SpeechGate(std::function<void(const std::string&)> tell, std::function<bool()> stopping)
    : tell_(std::move(tell)), stopping_(std::move(stopping)) {}

void SpeechGate::say(const std::string& text) {
    if (metres_ > 0 && !stopping_()) {
        if (held_.empty() || held_.back() != text) held_.push_back(text);
        return;
    }
    // What is decided now comes first: it answers the key just pressed.
    tell_(text);
    release();
}

void SpeechGate::metreStarts() { ++metres_; }

void SpeechGate::metreEnds() {
    if (metres_ > 0) --metres_;
    if (metres_ == 0) release();
}

void SpeechGate::release() {
    // Taken out first: a text told may run a window's code that says more.
    std::vector<std::string> texts = std::exchange(held_, {});
    for (const std::string& text : texts) tell_(text);
}

}  // namespace battues
