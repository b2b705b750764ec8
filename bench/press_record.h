#pragma once
// What one run of the press benchmark recorded: the program's start, the presses, the server's
// pause, and the recording with its reads; kept in a folder to be analysed again.

#include <cstdint>
#include <string>
#include <vector>

#include "bench/monitor_capture.h"
#include "bench/x_pointer.h"

namespace battues::bench {

// One question: the press that asked it and the press (STOP) that ended it.
struct Question {
    std::string kind;
    ClickInstants asked;
    std::int64_t ended_ns = 0;
};

// The sound server's processes stopped from one instant to the other (steady clock), or zeros.
struct Pause {
    std::int64_t from_ns = 0;
    std::int64_t to_ns = 0;
};

struct PressRecord {
    std::int64_t started_ns = 0;  // the program started
    std::int64_t window_ns = 0;   // its window found on the screen
    std::vector<Question> questions;
    Pause pause;
    std::vector<CaptureRead> reads;
    std::vector<float> samples;
};

// Writes `record` into folder `dir` (session.txt and samples.f32); throws on failure.
void keepRecord(const PressRecord& record, const std::string& dir);
// Reads what keepRecord wrote; throws when the folder holds no record.
PressRecord loadRecord(const std::string& dir);

}  // namespace battues::bench
