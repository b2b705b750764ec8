// The press benchmark's recorder for a program this process does not press itself (the browser
// build, pressed by its driver): records the sink's monitor in-process, as sound_at_press does,
// and keeps it with the presses the driver wrote, for `sound_at_press --analyse DIR`.
//
//   monitor_record --dir DIR [--source battues_null.monitor] [--rate 48000]
//
// Once the recorder delivers in step with real time it creates DIR/recording; it stops when
// DIR/stop appears. The driver writes DIR/presses.txt, on the steady clock (CLOCK_MONOTONIC):
//   start STARTED_NS SHOWN_NS
//   question PRESS_NS RELEASE_NS ENDED_NS KIND...
// Then DIR holds session.txt and samples.f32, as sound_at_press --keep leaves them.

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "bench/monitor_capture.h"
#include "bench/press_record.h"

namespace {

using namespace battues;

constexpr auto stop_poll = std::chrono::milliseconds(50);

struct Options {
    std::string dir;
    std::string source = "battues_null.monitor";
    int rate = 48000;
};

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i], value = argv[i + 1];
        if (name == "--dir") options.dir = value;
        else if (name == "--source") options.source = value;
        else if (name == "--rate") options.rate = std::stoi(value);
        else throw std::invalid_argument("unknown option " + name);
    }
    if (options.dir.empty()) throw std::invalid_argument("--dir is needed");
    return options;
}

bool exists(const std::string& path) { return std::ifstream(path).good(); }

// The driver's presses, read into `record`.
void readPresses(const std::string& path, bench::PressRecord& record) {
    std::ifstream presses(path);
    if (!presses) throw std::runtime_error("no presses in " + path);
    std::string line;
    while (std::getline(presses, line)) {
        std::istringstream fields(line);
        std::string word;
        fields >> word;
        if (word == "start") {
            fields >> record.started_ns >> record.window_ns;
        } else if (word == "question") {
            bench::Question question;
            fields >> question.asked.press_ns >> question.asked.release_ns >> question.ended_ns;
            std::getline(fields >> std::ws, question.kind);
            record.questions.push_back(question);
        }
        if (!fields && !fields.eof()) throw std::runtime_error("a press line it cannot read: " + line);
    }
}

}  // namespace

int main(int argc, char** argv) try {
    const Options options = parse(argc, argv);
    bench::MonitorCapture capture(options.source, options.rate);
    bench::waitUntilInStep(capture);
    std::ofstream(options.dir + "/recording").put('\n');
    while (!exists(options.dir + "/stop")) std::this_thread::sleep_for(stop_poll);
    bench::PressRecord record;
    record.samples = capture.stop();
    record.reads = capture.reads();
    readPresses(options.dir + "/presses.txt", record);
    bench::keepRecord(record, options.dir);
    return 0;
} catch (const std::exception& error) {
    std::fprintf(stderr, "monitor_record: %s\n", error.what());
    return 1;
}
