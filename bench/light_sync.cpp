// Beat lights against sound, as the pupil meets them: watches one board cell of the real
// program's window on the X server and records the sound server's monitor, both on the steady
// clock, for a given time; then pairs every light that appears with the click onset nearest to
// it. Run it through bench/light_sync.sh (the real program under Xvfb and a PulseAudio null
// sink, pressed through its window).
//
//   light_sync --window ID --cell M --seconds S [--source NAME] [--rate HZ]
//
// Prints one line per light (its offset from its click, positive when the light is late), then
// the count, median and extreme offsets, and the polling interval, which bounds how late a light
// can be seen after it was put on screen.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/monitor_capture.h"
#include "bench/onset_analysis.h"
#include "bench/template_detector.h"
#include "exercise/answer_board.h"

namespace {

using Steady = std::chrono::steady_clock;

constexpr const char* default_source = "battues_null.monitor";
constexpr int default_rate = 48000;
// The cell's highlight area in the window: the board at (10, 17), cells on the press grid.
constexpr int board_left = 10;
constexpr int board_top = 17;
constexpr int grid_width = battues::board_grid::cell_width;
constexpr int grid_height = battues::board_grid::cell_height;
constexpr int cell_width = battues::board_grid::highlight_width;
constexpr int cell_height = battues::board_grid::highlight_height;
constexpr int columns = battues::board_grid::columns;
constexpr unsigned long light_rgb = 0xFF8C00;  // the lights' orange
constexpr auto poll_pause = std::chrono::microseconds(500);
// Clicks are at least 300 ms apart: after an onset the next one is looked for this much later.
constexpr double onset_skip_ms = 250;
constexpr double baseline_ms = 10;
constexpr std::size_t min_pairs = 4;  // fewer lights and onsets in common tell no offset
constexpr double agreeing_within_ms = 25;  // offsets this close to their median belong together

// What the watched cell shows: no light, or a light with the centre of its orange pixels.
struct Seen {
    int pixels = 0;
    double x = 0;
    double y = 0;
    bool sameLight(const Seen& other) const {
        return pixels > 0 && other.pixels > 0 && std::abs(x - other.x) < 0.5 &&
               std::abs(y - other.y) < 0.5;
    }
};

// A light that went up: the reply of the poll that first showed it, the late bound of when.
struct LightShown {
    Steady::time_point seen;
};

Seen look(Display* display, Window window, int left, int top) {
    XImage* image = XGetImage(display, window, left, top, cell_width, cell_height, AllPlanes, ZPixmap);
    Seen seen;
    if (image == nullptr) return seen;
    for (int y = 0; y < cell_height; ++y) {
        for (int x = 0; x < cell_width; ++x) {
            if ((XGetPixel(image, x, y) & 0xFFFFFF) == light_rgb) {
                ++seen.pixels;
                seen.x += x;
                seen.y += y;
            }
        }
    }
    XDestroyImage(image);
    if (seen.pixels > 0) {
        seen.x /= seen.pixels;
        seen.y /= seen.pixels;
    }
    return seen;
}

double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(std::ceil(fraction * values.size()));
    return values[std::min(values.size() - 1, index == 0 ? 0 : index - 1)];
}

double msBetween(Steady::time_point later, Steady::time_point earlier) {
    return std::chrono::duration<double, std::milli>(later - earlier).count();
}

}  // namespace

int main(int argc, char** argv) {
    std::string source = default_source;
    int rate = default_rate;
    unsigned long window_id = 0;
    int cell = 0;
    double seconds = 0;
    std::string templates_path;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const std::string value = argv[i + 1];
        if (option == "--source") source = value;
        else if (option == "--rate") rate = std::stoi(value);
        else if (option == "--window") window_id = std::stoul(value, nullptr, 0);
        else if (option == "--cell") cell = std::stoi(value);
        else if (option == "--seconds") seconds = std::stod(value);
        else if (option == "--templates") templates_path = value;
    }
    if (window_id == 0 || cell < 1 || cell > 30 || seconds <= 0) {
        std::fprintf(stderr, "usage: light_sync --window ID --cell M --seconds S [--templates FILE] [--source NAME] [--rate HZ]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "light_sync: no X display\n");
        return 1;
    }
    const int left = board_left + (cell - 1) % columns * grid_width;
    const int top = board_top + (cell - 1) / columns * grid_height;

    battues::bench::MonitorCapture capture(source, rate);
    std::printf("ready\n");
    std::fflush(stdout);
    std::vector<LightShown> lights;
    std::vector<double> poll_intervals;
    Seen before;
    Steady::time_point previous = Steady::now();
    const auto end = previous + std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(seconds));
    while (Steady::now() < end) {
        const Seen now = look(display, static_cast<Window>(window_id), left, top);
        const auto replied = Steady::now();
        poll_intervals.push_back(msBetween(replied, previous));
        if (now.pixels > 0 && !now.sameLight(before)) lights.push_back({replied});
        before = now;
        previous = replied;
        std::this_thread::sleep_for(poll_pause);
    }
    const std::vector<float> samples = capture.stop();
    XCloseDisplay(display);

    // Every click onset of the recording, on the steady clock: found by the click templates when
    // given (exact to a fraction of a sample), else by the threshold detector (which may be late
    // by several ms on a click that follows another's tail).
    const battues::bench::SampleClock sample_clock(capture.reads(), rate);
    const auto at = [&](double frame) {
        return Steady::time_point(std::chrono::duration_cast<Steady::duration>(
            std::chrono::duration<double, std::nano>(sample_clock.steadyNsOf(frame))));
    };
    const double per_ms = rate / 1000.0;
    std::vector<Steady::time_point> onsets;
    if (!templates_path.empty()) {
        const auto templates = battues::bench::loadTemplates(templates_path);
        if (!templates || templates->rate != rate) {
            std::fprintf(stderr, "light_sync: no templates at %d Hz in %s\n", rate, templates_path.c_str());
            return 1;
        }
        for (const auto& click : battues::bench::detectClicks(samples, 0, samples.size(), *templates))
            if (click.match >= battues::bench::click_match) onsets.push_back(at(click.onset));
    } else {
        std::size_t from = static_cast<std::size_t>(baseline_ms * per_ms);
        while (const auto onset = battues::bench::findOnset(samples, from, samples.size(),
                                                            static_cast<std::size_t>(baseline_ms * per_ms))) {
            onsets.push_back(at(static_cast<double>(*onset)));
            from = *onset + static_cast<std::size_t>(onset_skip_ms * per_ms);
        }
    }

    // One light per note and one onset per note: the lights are paired with the onsets in order.
    // Nearest-in-time pairing would be fooled by an offset longer than a beat, and since every
    // cycle looks the same, a shift by whole cycles lines up as well as the true one, with fewer
    // pairs: the true one is the alignment whose offsets agree for the most pairs (a stray onset
    // from the detector then only costs its own pair).
    std::vector<double> best;
    std::size_t best_pairs = 0;
    for (long shift = -static_cast<long>(onsets.size()) + 1; shift < static_cast<long>(lights.size()); ++shift) {
        std::vector<double> offsets;
        for (long i = std::max(0L, shift); i < static_cast<long>(lights.size()); ++i) {
            const long j = i - shift;
            if (j >= static_cast<long>(onsets.size())) break;
            offsets.push_back(msBetween(lights[static_cast<std::size_t>(i)].seen, onsets[static_cast<std::size_t>(j)]));
        }
        if (offsets.size() < min_pairs) continue;
        const double median = percentile(offsets, 0.5);
        std::vector<double> agreeing;
        for (double offset : offsets)
            if (std::abs(offset - median) <= agreeing_within_ms) agreeing.push_back(offset);
        if (agreeing.size() > best.size()) {
            best = agreeing;
            best_pairs = offsets.size();
        }
    }
    for (std::size_t i = 0; i < best.size(); ++i)
        std::printf("light %zu: %+.1f ms after its click\n", i + 1, best[i]);
    std::vector<double> magnitudes;
    for (double offset : best) magnitudes.push_back(std::abs(offset));
    std::printf("lights seen %zu, onsets %zu, paired %zu, of which %zu disagree and are left out\n",
                lights.size(), onsets.size(), best_pairs, best_pairs - best.size());
    std::printf("offset light - click: median %+.1f ms, min %+.1f ms, max %+.1f ms; |offset| max %.1f ms\n",
                percentile(best, 0.5), percentile(best, 0.0), percentile(best, 1.0),
                percentile(magnitudes, 1.0));
    std::printf("poll interval: median %.2f ms, max %.2f ms\n", percentile(poll_intervals, 0.5),
                percentile(poll_intervals, 1.0));
    return 0;
}
