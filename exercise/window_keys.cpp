#include "exercise/window_keys.h"

#include <array>

namespace battues {

namespace {

enum class Modifiers {
    none,     // no Control, Shift or Alt held
    control,  // Control alone
    any,      // whatever is held
};

struct KeyBinding {
    std::string_view key;
    Modifiers modifiers;
    bool on_repeat;  // a held key repeats the action (a held Space must not ask question after question)
    KeyAction action;
};

constexpr std::array key_map{
    KeyBinding{key_name::left, Modifiers::any, true, KeyAction::focus_left},
    KeyBinding{key_name::right, Modifiers::any, true, KeyAction::focus_right},
    KeyBinding{key_name::up, Modifiers::any, true, KeyAction::focus_up},
    KeyBinding{key_name::down, Modifiers::any, true, KeyAction::focus_down},
    KeyBinding{"Q", Modifiers::control, false, KeyAction::quit},
    KeyBinding{key_name::space, Modifiers::none, false, KeyAction::ask_or_replay},
    KeyBinding{"R", Modifiers::none, false, KeyAction::replay},
    KeyBinding{key_name::escape, Modifiers::none, false, KeyAction::give_up},
    KeyBinding{key_name::enter, Modifiers::none, false, KeyAction::answer_with_focus},
    KeyBinding{key_name::f1, Modifiers::none, false, KeyAction::tell_keys},
    KeyBinding{scoreboard_key, Modifiers::none, false, KeyAction::tell_scoreboard},
};

bool modifiersMatch(Modifiers wanted, const KeyPress& press) {
    switch (wanted) {
        case Modifiers::none: return !press.control && !press.shift && !press.alt;
        case Modifiers::control: return press.control && !press.shift && !press.alt;
        case Modifiers::any: return true;
    }
    return false;
}

void clickIfAvailable(WindowButton button, KeyTarget& target) {
    if (target.buttonAvailable(button)) target.clickButton(button);
}

}  // namespace

KeyAction actionOfKey(const KeyPress& press) {
    for (const KeyBinding& binding : key_map) {
        if (binding.key != press.key || !modifiersMatch(binding.modifiers, press)) continue;
        if (press.repeat && !binding.on_repeat) return KeyAction::none;
        return binding.action;
    }
    return KeyAction::none;
}

bool handleKey(const KeyPress& press, KeyTarget& target) {
    switch (actionOfKey(press)) {
        case KeyAction::none: return false;
        case KeyAction::ask_or_replay:
            if (target.buttonAvailable(WindowButton::question))
                target.clickButton(WindowButton::question);
            else
                clickIfAvailable(WindowButton::speaker, target);
            return true;
        case KeyAction::replay: clickIfAvailable(WindowButton::speaker, target); return true;
        case KeyAction::give_up: clickIfAvailable(WindowButton::stop, target); return true;
        case KeyAction::focus_left: target.moveFocusFrame(BoardArrow::left); return true;
        case KeyAction::focus_right: target.moveFocusFrame(BoardArrow::right); return true;
        case KeyAction::focus_up: target.moveFocusFrame(BoardArrow::up); return true;
        case KeyAction::focus_down: target.moveFocusFrame(BoardArrow::down); return true;
        case KeyAction::answer_with_focus: target.answerWithFocusCell(); return true;
        case KeyAction::quit: target.clickButton(WindowButton::quit); return true;
        case KeyAction::tell_keys: target.tellKeys(); return true;
        case KeyAction::tell_scoreboard: target.tellScoreboard(); return true;
    }
    return false;
}

std::string keysSpeech() {
    return "Touches : Espace, une question, ou la réécoute. Flèches et Entrée, répondre sur la "
           "grille. R, réécouter. Échap, abandonner. N, la note et le score. F1, ces touches. "
           "Contrôle Q, enregistrer et quitter.";
}

}  // namespace battues
