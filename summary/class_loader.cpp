#include "summary/class_loader.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace battues::summary {

namespace fs = std::filesystem;

namespace {

constexpr unsigned most_reading_threads = 8;

// Reads every file whose version differs from the cached one, spread over a few threads.
void readChanged(const std::vector<fs::path>& files,
                 std::vector<std::shared_ptr<const FileReading>>& readings,
                 std::map<std::string, std::shared_ptr<const FileReading>>& cache) {
    readings.resize(files.size());
    std::vector<std::size_t> to_read;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto cached = cache.find(files[i].string());
        const FileVersion version = currentVersion(files[i]);
        if (cached != cache.end() && cached->second->failure.empty() && version.size >= 0 &&
            cached->second->version == version)
            readings[i] = cached->second;
        else
            to_read.push_back(i);
    }
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t k = next++; k < to_read.size(); k = next++)
            readings[to_read[k]] =
                std::make_shared<const FileReading>(readResultsFile(files[to_read[k]]));
    };
    const unsigned threads = std::min<unsigned>(
        std::max(1u, std::thread::hardware_concurrency()),
        std::min<unsigned>(most_reading_threads, static_cast<unsigned>(to_read.size())));
    std::vector<std::thread> workers;
    for (unsigned t = 1; t < threads; ++t) workers.emplace_back(work);
    work();
    for (std::thread& worker : workers) worker.join();

    cache.clear();
    for (std::size_t i = 0; i < files.size(); ++i) cache[files[i].string()] = readings[i];
}

std::string damagedMessage(const DamagedLine& line) {
    if (line.tooLong) return "ligne trop longue pour une ligne de résultats";
    return std::string("ligne illisible : ") + std::string(lineErrorText(line.error));
}

}  // namespace

ClassLoader::ClassLoader(DirectoryLister lister, UserLookup users)
    : lister_(std::move(lister)), users_(std::move(users)) {}

LoadedClass ClassLoader::load(const std::vector<fs::path>& sources) {
    ScanResult scan = findResultsFiles(sources, lister_);
    std::vector<std::shared_ptr<const FileReading>> readings;
    readChanged(scan.files, readings, cache_);

    LoadedClass loaded;
    ClassResults& results = loaded.results;
    results.problems = std::move(scan.problems);
    loaded.watchedFolders = std::move(scan.folders);

    // Pupils by account: a Linux home and a renamed Windows copy of the same pupil merge.
    std::vector<Pupil> file_pupils;
    std::map<std::string, Pupil> by_account;
    for (const fs::path& file : scan.files) {
        Pupil pupil = pupilOfFile(file, users_);
        Pupil& known = by_account[pupil.account];
        if (known.account.empty()) known = pupil;
        if (known.fullName.empty()) known.fullName = pupil.fullName;
        file_pupils.push_back(std::move(pupil));
    }
    for (auto& [account, pupil] : by_account) results.pupils.push_back(pupil);
    std::sort(results.pupils.begin(), results.pupils.end(),
              [](const Pupil& a, const Pupil& b) { return a.label() < b.label(); });
    std::map<std::string, std::int32_t> pupil_index;
    for (std::size_t i = 0; i < results.pupils.size(); ++i)
        pupil_index[results.pupils[i].account] = static_cast<std::int32_t>(i);

    std::size_t total = 0;
    for (const auto& reading : readings) total += reading->lines.size();
    results.records.reserve(total);
    for (std::size_t f = 0; f < scan.files.size(); ++f) {
        const FileReading& reading = *readings[f];
        const fs::path& file = scan.files[f];
        if (!reading.failure.empty()) {
            results.problems.push_back({ProblemKind::unreadable_file, file, 0, reading.failure, {}});
            continue;
        }
        const auto file_index = static_cast<std::int32_t>(results.files.size());
        results.files.push_back(file);
        const std::int32_t pupil = pupil_index[file_pupils[f].account];
        for (const ReadLine& line : reading.lines) {
            ExerciseRecord record;
            const LocalDateTime& when = line.values.when;
            record.when =
                localSeconds(when.year, when.month, when.day, when.hour, when.minute, when.second);
            record.questions = line.values.questions;
            record.right = line.values.right;
            record.wrong = line.values.wrong;
            record.givenUp = line.values.givenUp;
            record.averageSeconds = line.values.averageSeconds;
            record.grade = line.values.grade;
            record.pupil = pupil;
            record.file = file_index;
            record.line = line.number;
            results.records.push_back(record);
        }
        for (const DamagedLine& line : reading.damaged)
            results.problems.push_back({ProblemKind::damaged_line, file, line.number, damagedMessage(line), line.excerpt});
        const std::int64_t unlisted = reading.damagedCount -
                                      static_cast<std::int64_t>(reading.damaged.size());
        if (unlisted > 0)
            results.problems.push_back(
                {ProblemKind::more_damaged_lines, file, 0, "et " + std::to_string(unlisted) + " autres lignes illisibles", {}});
        if (reading.lines.empty() && reading.damagedCount > 0)
            results.problems.push_back({ProblemKind::nothing_readable, file, 0, "aucune ligne d'exercice lisible", {}});
        results.damagedLines += reading.damagedCount;
    }
    return loaded;
}

}  // namespace battues::summary
