#include "summary/class_loader.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <set>
#include <thread>

#include "common/locale_format.h"
#include "results/path_text.h"

namespace battues::summary {

namespace fs = std::filesystem;

namespace {

constexpr unsigned most_reading_threads = 8;

// Reads every file whose version differs from the cached one, spread over a few threads.
void readChanged(const std::vector<FoundFile>& files, DateOrder machine,
                 std::vector<std::shared_ptr<const FileReading>>& readings,
                 std::map<fs::path::string_type, std::shared_ptr<const FileReading>>& cache) {
    readings.resize(files.size());
    std::vector<std::size_t> to_read;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto cached = cache.find(files[i].path.native());
        const FileVersion version = fileVersion(files[i].path);
        if (cached != cache.end() && cached->second->failure.empty() && version.size >= 0 &&
            cached->second->version == version)
            readings[i] = cached->second;
        else
            to_read.push_back(i);
    }
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t k = next++; k < to_read.size(); k = next++)
            readings[to_read[k]] = std::make_shared<const FileReading>(
                readResultsFile(files[to_read[k]].path, machine));
    };
    const unsigned threads = std::min<unsigned>(
        std::max(1u, std::thread::hardware_concurrency()),
        std::min<unsigned>(most_reading_threads, static_cast<unsigned>(to_read.size())));
    std::vector<std::thread> workers;
    for (unsigned t = 1; t < threads; ++t) workers.emplace_back(work);
    work();
    for (std::thread& worker : workers) worker.join();

    cache.clear();
    for (std::size_t i = 0; i < files.size(); ++i) cache[files[i].path.native()] = readings[i];
}

std::string damagedMessage(const DamagedLine& line) {
    if (line.tooLong) return "ligne trop longue pour une ligne de résultats";
    return std::string("ligne illisible : ") + std::string(lineErrorText(line.error));
}

std::string guessedMessage(const GuessedDates& guessed, DateOrder order, DateOrder machine) {
    const std::string read_as = order == DateOrder::month_first ? "le mois avant le jour"
                                : order == DateOrder::year_first
                                    ? "l'année avant le mois et le jour"
                                    : "le jour avant le mois";
    const std::string lines = guessed.count == 1
                                  ? "1 date lue"
                                  : std::to_string(guessed.count) + " dates lues";
    const std::string as_here = order == machine ? ", comme les écrit cet ordinateur" : "";
    return lines + " " + read_as + as_here + " : rien dans le fichier ne dit dans quel ordre " +
           "l'ordinateur de l'élève écrivait le jour, le mois et l'année";
}

// The problems of the links that led to a file: a link that lies in one pupil's home and
// leads to another's file is told, since the file counts for the one whose home holds it.
void addLinkProblems(const FoundFile& file, const Pupil& owner, const UserLookup& users,
                     std::vector<Problem>& problems) {
    for (const fs::path& path : file.foundAt) {
        if (path == file.path) continue;
        const Pupil linked = pupilOfFile(path, users);
        if (linked.account == owner.account) continue;
        problems.push_back({ProblemKind::linked_elsewhere, path, 0,
                            "lien vers le fichier d'un autre élève (" +
                                utf8PathText(file.path) + ") : compté pour " + owner.label() +
                                ", pas pour " + linked.label(),
                            {}});
    }
}

// Sets `exercises` to the names the lines give, sorted, the full exercise's first, and gives
// each its index. A file's lines mostly name one exercise: only a change of name is looked up.
std::map<std::string, std::int32_t> indexExercises(
    const std::vector<std::shared_ptr<const FileReading>>& readings, std::vector<std::string>& exercises) {
    std::set<std::string> names{std::string()};
    for (const auto& reading : readings) {
        const std::string* previous = nullptr;
        for (const ReadLine& line : reading->lines) {
            if (previous != nullptr && *previous == line.values.exerciseName) continue;
            previous = &line.values.exerciseName;
            names.insert(*previous);
        }
    }
    exercises.assign(names.begin(), names.end());
    std::map<std::string, std::int32_t> index;
    for (std::size_t i = 0; i < exercises.size(); ++i) index[exercises[i]] = static_cast<std::int32_t>(i);
    return index;
}

}  // namespace

DateOrder systemDateOrder() { return dateOrderOf(SystemLocaleFormat()); }

ClassLoader::ClassLoader(DirectoryLister lister, UserLookup users, DateOrder machine)
    : lister_(std::move(lister)), users_(std::move(users)), machine_(machine) {}

LoadedClass ClassLoader::load(const std::vector<fs::path>& sources) {
    ScanResult scan = findResultsFiles(sources, lister_);
    std::vector<std::shared_ptr<const FileReading>> readings;
    readChanged(scan.files, machine_, readings, cache_);

    LoadedClass loaded;
    ClassResults& results = loaded.results;
    results.problems = std::move(scan.problems);
    loaded.watchedFolders = std::move(scan.folders);

    // Pupils by account: a Linux home and a renamed Windows copy of the same pupil merge. A file
    // is its real place's: a link to it counts it for the home it lies in.
    std::vector<Pupil> file_pupils;
    std::map<std::string, Pupil> by_account;
    for (const FoundFile& file : scan.files) {
        Pupil pupil = pupilOfFile(file.path, users_);
        addLinkProblems(file, pupil, users_, results.problems);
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
    const std::map<std::string, std::int32_t> exercise_index = indexExercises(readings, results.exercises);
    for (std::size_t f = 0; f < scan.files.size(); ++f) {
        const FileReading& reading = *readings[f];
        const fs::path& file = scan.files[f].path;
        if (!pathText(file).wasUtf8)
            results.problems.push_back({ProblemKind::name_not_utf8, file, 0,
                                        "nom qui n'est pas en UTF-8 : ses caractères illisibles "
                                        "sont montrés « \xEF\xBF\xBD »",
                                        {}});
        if (!reading.failure.empty()) {
            results.problems.push_back({ProblemKind::unreadable_file, file, 0, reading.failure, {}});
            continue;
        }
        const auto file_index = static_cast<std::int32_t>(results.files.size());
        results.files.push_back(file);
        const std::int32_t pupil = pupil_index[file_pupils[f].account];
        for (const ReadLine& line : reading.lines) {
            const LocalDateTime& when = line.values.when;
            results.records.push_back(
                {localSeconds(when.year, when.month, when.day, when.hour, when.minute, when.second),
                 line.values.totals, line.values.averageSeconds, pupil, file_index, line.number,
                 exercise_index.at(line.values.exerciseName)});
        }
        for (const DateOrder order : every_date_order) {
            const GuessedDates& guessed = reading.guessed[static_cast<std::size_t>(order)];
            if (guessed.count > 0)
                results.problems.push_back({ProblemKind::guessed_dates, file, guessed.firstLine,
                                            guessedMessage(guessed, order, machine_), {}});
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
