// The browser build's start-up and loop. The page calls battues_run (module.battuesStart) once
// it is drawn: the exercise file it posted before, if any, is read first (one that cannot be
// used is told, and the full exercise runs); then the sound port and TMidi (whose "no
// instrument" box comes before the exercise), then the exercise and its window, then the loop.
// An exercise file opened during the run replaces the exercise once this one's line is saved.
#include <emscripten.h>

#include <chrono>
#include <string>

#include "common/locale_format.h"
#include "common/monotonic_clock.h"
#include "common/os_clock.h"
#include "exercise/exercise_file.h"
#include "exercise/exercise_setup.h"
#include "midi/tmidi.h"
#include "results/file_system.h"
#include "results/results_line.h"
#include "web/core/browser_page.h"
#include "web/core/layout_export.h"
#include "web/core/page_results.h"
#include "web/core/page_window.h"
#include "web/core/web_audio.h"
#include "web/core/web_clock.h"
#include "web/core/web_sound_port.h"

namespace {

using namespace battues;

constexpr std::chrono::milliseconds input_period{10};

// The exercise of the files the page posted before the start: the last usable one, else the
// full exercise. Other events came before any window and are dropped.
ExerciseSettings exerciseBeforeStart(web::EventSource& events, web::Page& page) {
    ExerciseSettings settings = ExerciseSettings::full();
    while (std::optional<web::PageEvent> event = events.take()) {
        if (event->type != web::PageEvent::Type::exercise) continue;
        ExerciseFileReading reading = parseExerciseFile(event->text, event->name);
        if (reading.ok())
            settings = std::move(reading.settings);
        else
            page.showError(reading.message);
    }
    return settings;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void battues_run() {
    static bool started = false;
    if (started) return;
    started = true;

    web::BrowserPage page;
    const SteadyMonotonicClock present;
    web::WebClock clock(present, sleepUntilSteady);
    web::BrowserEvents events(clock);
    ExerciseSettings settings = exerciseBeforeStart(events, page);

    web::BrowserAudio audio;
    web::WebSoundPort port(audio, carriedNotes(), clock, present, &clock);
    TMidi midi(port, clock, [&page](const std::string& text) { page.showError(text); });
    // The results line's formats are those of a French Windows: the decimal comma, dd/mm/yyyy
    // and HH:MM:SS, so the teachers' summary reads a downloaded file as any pupil's.
    const FrenchLocaleFormat locale;
    for (;;) {
        const std::unique_ptr<ExerciseSession> session =
            startExercise({std::move(settings), midi, clock, locale, {}});
        session->exercise().keepLinesWith(web::pageLineKeeper(page));
        web::PageWindow window(page, events, *session);
        // While a note sounds the page's events are taken too, often enough that an arrow's
        // drawing is named well within a screen reader's 0.3 s, the page's timers allowing.
        clock.runWhileWaiting([&window] { return window.takeInputDuringWait(); }, input_period);
        window.start();
        window.run();
        clock.runWhileWaiting({}, input_period);
        if (!window.nextExercise()) break;
        settings = *window.nextExercise();
    }
    midi.ferme();
}

EMSCRIPTEN_KEEPALIVE const char* battues_layout() {
    static const std::string json = web::layoutJson();
    return json.c_str();
}

// The results file's first line in its bytes, for a download of the whole file.
EMSCRIPTEN_KEEPALIVE const char* battues_results_header() {
    static const std::string header = web::resultsFileLine(std::string(results_header_line));
    return header.c_str();
}

EMSCRIPTEN_KEEPALIVE int battues_results_header_length() {
    return static_cast<int>(web::resultsFileLine(std::string(results_header_line)).size());
}

}  // extern "C"
