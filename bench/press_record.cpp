/*
 * Saves a benchmark run to a folder and reads it back, so that it can be analysed again without
 * running the program. Times, reads and questions go to a text file of tagged lines, and the
 * samples to a headerless file of raw floats whose length alone gives their count. Writer and
 * reader must agree on the tags and the order of fields.
 */
#include "bench/press_record.h"

#include <fstream>
#include <stdexcept>

namespace battues::bench {

void keepRecord(const PressRecord& record, const std::string& dir) {
    std::ofstream session(dir + "/session.txt");
    session << "start " << record.started_ns << ' ' << record.window_ns << '\n';
    session << "pause " << record.pause.from_ns << ' ' << record.pause.to_ns << '\n';
    // The kind goes last because it contains spaces and is read back as the rest of the line.
    for (const auto& question : record.questions)
        session << "question " << question.asked.press_ns << ' ' << question.asked.release_ns << ' '
                << question.ended_ns << ' ' << question.kind << '\n';
    for (const auto& read : record.reads)
        session << "read " << read.steady_ns << ' ' << read.frames << ' ' << read.latency_us << '\n';
    std::ofstream raw(dir + "/samples.f32", std::ios::binary);
    raw.write(reinterpret_cast<const char*>(record.samples.data()),
              static_cast<std::streamsize>(record.samples.size() * sizeof(float)));
    if (!session || !raw) throw std::runtime_error("cannot keep the recording in " + dir);
}

PressRecord loadRecord(const std::string& dir) {
    PressRecord record;
    std::ifstream session(dir + "/session.txt");
    std::string word;
    // The tag decides what follows, so lines may come in any order; an unknown word is skipped.
    while (session >> word) {
        if (word == "start") {
            session >> record.started_ns >> record.window_ns;
        } else if (word == "pause") {
            session >> record.pause.from_ns >> record.pause.to_ns;
        } else if (word == "read") {
            CaptureRead read;
            session >> read.steady_ns >> read.frames >> read.latency_us;
            record.reads.push_back(read);
        } else if (word == "question") {
            Question question;
            session >> question.asked.press_ns >> question.asked.release_ns >> question.ended_ns;
            // std::ws drops the separating space, so the kind comes back as "1 s after start"
            // without a leading blank.
            std::getline(session >> std::ws, question.kind);
            record.questions.push_back(question);
        }
    }
    // Opened at the end so that tellg() gives the size in bytes.
    std::ifstream raw(dir + "/samples.f32", std::ios::binary | std::ios::ate);
    record.samples.resize(raw ? static_cast<std::size_t>(raw.tellg()) / sizeof(float) : 0);
    raw.seekg(0);
    raw.read(reinterpret_cast<char*>(record.samples.data()),
             static_cast<std::streamsize>(record.samples.size() * sizeof(float)));
    if (record.reads.empty() || record.questions.empty() || !raw)
        throw std::runtime_error("nothing kept in " + dir);
    return record;
}

}  // namespace battues::bench
