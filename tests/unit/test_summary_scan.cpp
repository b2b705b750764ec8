// Finding a class's results files under a folder of homes, and naming each file's pupil.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "summary/class_loader.h"
#include "summary/results_scan.h"
#include "summary_fixture.h"

namespace battues::summary {
namespace {

namespace fs = std::filesystem;

// Whole numbers show no decimal comma: the day above 12 tells the order.
const std::string one_exercise =
    header_bytes + "\r\n" + exerciseBytes("15/03/2024 14:07:09", 2, 2, "4", "20") + "\r\n";

// Several fake homes: readable ones, a private one, one with no results yet, one a level
// deeper, a hidden folder and a link back up that must not be followed forever.
class ClassTree : public ::testing::Test {
protected:
    void SetUp() override {
        folder.write("alice/Solfanterra/Résultats.txt", one_exercise);
        folder.write("bob/Solfanterra/Résultats.txt", one_exercise + one_exercise.substr(header_bytes.size() + 2));
        folder.write("carol/Solfanterra/Résultats.txt", one_exercise);
        folder.write("dave/Documents/notes.txt", "nothing to see");
        folder.write("4B/erin/Solfanterra/R\xE9sultats.txt", one_exercise);  // Latin-1 name
        folder.write(".snapshot/alice/Solfanterra/Résultats.txt", one_exercise);
        fs::create_directory_symlink(folder.root(), folder.root() / "dave" / "loop");
        ::chmod((folder.root() / "carol").c_str(), 0);
    }

    // The system's listing, except that what a user without rights could not list is refused
    // to root as well (root reads everything; CI runs the tests as root): a folder without
    // read right, and a folder inside one without execute right.
    static DirectoryLister privateHomesRefused() {
        return [](const fs::path& path) {
            struct stat info {};
            struct stat parent {};
            if ((::stat(path.c_str(), &info) == 0 && (info.st_mode & S_IRUSR) == 0) ||
                (::stat(path.parent_path().c_str(), &parent) == 0 && (parent.st_mode & S_IXUSR) == 0))
                return DirectoryListing{EACCES, {}};
            return listDirectory(path);
        };
    }

    std::set<std::string> relativeFiles(const ScanResult& scan) const {
        std::set<std::string> names;
        for (const FoundFile& file : scan.files)
            names.insert(file.path.lexically_relative(folder.root()).string());
        return names;
    }

    TemporaryFolder folder;
};

TEST_F(ClassTree, FindsEveryReadableHomeAndListsThePrivateOne) {
    const ScanResult scan = findResultsFiles({folder.root()}, privateHomesRefused());
    EXPECT_EQ(relativeFiles(scan),
              (std::set<std::string>{"4B/erin/Solfanterra/R\xE9sultats.txt",
                                     "alice/Solfanterra/Résultats.txt",
                                     "bob/Solfanterra/Résultats.txt"}));
    ASSERT_EQ(scan.problems.size(), 1u);
    EXPECT_EQ(scan.problems[0].kind, ProblemKind::unreadable_folder);
    EXPECT_EQ(scan.problems[0].path, folder.root() / "carol");
    EXPECT_NE(scan.problems[0].message.find("accès refusé"), std::string::npos);
}

TEST_F(ClassTree, HomeThatMayBeCrossedButNotListedStillGivesItsResults) {
    folder.write("farid/Solfanterra/Résultats.txt", one_exercise);
    ::chmod((folder.root() / "farid").c_str(), S_IXUSR);  // as a teacher's ACL grants it
    const ScanResult scan = findResultsFiles({folder.root()}, privateHomesRefused());
    EXPECT_EQ(relativeFiles(scan).count("farid/Solfanterra/Résultats.txt"), 1u);
    EXPECT_EQ(scan.problems.size(), 1u);  // carol's only
}

TEST_F(ClassTree, DepthBoundsTheSearch) {
    const ScanResult scan = findResultsFiles({folder.root()}, privateHomesRefused(), 0);
    EXPECT_EQ(relativeFiles(scan).count("4B/erin/Solfanterra/R\xE9sultats.txt"), 0u);
    EXPECT_EQ(relativeFiles(scan).count("alice/Solfanterra/Résultats.txt"), 0u);
    const ScanResult deeper = findResultsFiles({folder.root()}, privateHomesRefused(), 1);
    EXPECT_EQ(relativeFiles(deeper).count("alice/Solfanterra/Résultats.txt"), 1u);
    EXPECT_EQ(relativeFiles(deeper).count("4B/erin/Solfanterra/R\xE9sultats.txt"), 0u);
}

TEST_F(ClassTree, MissingSourceIsReportedAndAFileIsTakenAsItIs) {
    const fs::path loose = folder.write("copies/Karim.txt", one_exercise);
    const ScanResult scan =
        findResultsFiles({folder.root() / "nowhere", loose}, privateHomesRefused());
    ASSERT_EQ(scan.files.size(), 1u);
    EXPECT_EQ(scan.files[0].path, loose);
    ASSERT_EQ(scan.problems.size(), 1u);
    EXPECT_EQ(scan.problems[0].kind, ProblemKind::missing_source);
}

TEST_F(ClassTree, PupilsAreTheHomeFoldersOrTheLooseFilesNames) {
    const fs::path loose = folder.write("copies/Karim.txt", one_exercise);
    folder.write("copies/lea/Résultats.txt", one_exercise);  // C:\Solfanterra copied as lea
    // The user database knows the owner of the temporary tree as "alice", whose home is
    // alice/: her full name comes from it; the other folders keep their own names.
    const fs::path alice_home = folder.root() / "alice";
    const uid_t owner = ::getuid();
    UserLookup users = [&](uid_t uid) -> std::optional<UserEntry> {
        if (uid != owner) return std::nullopt;
        return UserEntry{"alice", "Alice Martin", alice_home};
    };
    ClassLoader loader(privateHomesRefused(), users);
    const LoadedClass loaded = loader.load({folder.root(), loose});
    std::vector<std::string> labels;
    for (const Pupil& pupil : loaded.results.pupils) labels.push_back(pupil.label());
    EXPECT_EQ(labels, (std::vector<std::string>{"Alice Martin (alice)", "Karim", "bob", "erin", "lea"}));
    EXPECT_EQ(loaded.results.records.size(), 6u);  // bob did two exercises
    // Carol's private home, and erin's Latin-1 file name shown with U+FFFD.
    std::vector<ProblemKind> kinds;
    for (const Problem& problem : loaded.results.problems) kinds.push_back(problem.kind);
    EXPECT_EQ(kinds, (std::vector<ProblemKind>{ProblemKind::unreadable_folder,
                                               ProblemKind::name_not_utf8}));
}

TEST_F(ClassTree, AFileReachedByLinksCountsOnceForThePupilWhoseHomeHoldsIt) {
    // Zoe's home reached again through a link in dave's; bob's results file a link to alice's.
    folder.write("zoe/Solfanterra/Résultats.txt", one_exercise);
    fs::create_directory_symlink(folder.root() / "zoe", folder.root() / "dave" / "zz");
    const fs::path bob_file = folder.root() / "bob" / "Solfanterra" / "Résultats.txt";
    fs::remove(bob_file);
    fs::create_symlink(folder.root() / "alice" / "Solfanterra" / "Résultats.txt", bob_file);
    ClassLoader loader(privateHomesRefused(), [](uid_t) { return std::optional<UserEntry>(); });
    const LoadedClass loaded = loader.load({folder.root()});

    std::vector<std::string> pupils;
    for (const Pupil& pupil : loaded.results.pupils) pupils.push_back(pupil.label());
    EXPECT_EQ(pupils, (std::vector<std::string>{"alice", "erin", "zoe"}));
    EXPECT_EQ(loaded.results.records.size(), 3u);
    // Both links are told; with no user database to name the owner of zz, it is named after
    // its folder.
    std::vector<std::pair<fs::path, std::string>> links;
    for (const Problem& problem : loaded.results.problems)
        if (problem.kind == ProblemKind::linked_elsewhere)
            links.emplace_back(problem.path, problem.message.substr(problem.message.find(" : ")));
    EXPECT_EQ(links, (std::vector<std::pair<fs::path, std::string>>{
                         {bob_file, " : compté pour alice, pas pour bob"},
                         {folder.root() / "dave" / "zz" / "Solfanterra" / "Résultats.txt",
                          " : compté pour zoe, pas pour zz"}}));
}

TEST_F(ClassTree, UnchangedFilesAreNotReadAgainButChangedOnesAre) {
    ClassLoader loader(privateHomesRefused());
    EXPECT_EQ(loader.load({folder.root()}).results.records.size(), 4u);
    const fs::path bob = folder.root() / "bob" / "Solfanterra" / "Résultats.txt";
    folder.write("bob/Solfanterra/Résultats.txt",
                 one_exercise + exerciseBytes("16/03/2024 10:00:00", 1, 0, "2", "0") + "\r\n");
    const LoadedClass again = loader.load({folder.root()});
    EXPECT_EQ(again.results.records.size(), 4u);  // bob: 2 before, 2 now
    EXPECT_TRUE(std::any_of(again.results.records.begin(), again.results.records.end(),
                            [](const ExerciseRecord& r) { return r.totals.grade() == 0.0; }));
    EXPECT_NE(std::find(again.watchedFolders.begin(), again.watchedFolders.end(), bob.parent_path()),
              again.watchedFolders.end());
}

// A line whose form cannot tell its order: Problems says which order it was read in, and whether
// that is this computer's.
TEST(GuessedDates, ProblemsSayWhichOrderWasTakenAndWhy) {
    const struct {
        DateOrder machine;
        int line;
        const char* message;
    } cases[] = {
        {DateOrder::year_first, 2,
         "1 date lue l'année avant le mois et le jour, comme les écrit cet ordinateur : rien dans "
         "le fichier ne dit dans quel ordre l'ordinateur de l'élève écrivait le jour, le mois et "
         "l'année"},
        // 27 is no month: the day first, not this computer's order.
        {DateOrder::month_first, 2,
         "1 date lue le jour avant le mois : rien dans le fichier ne dit dans quel ordre "
         "l'ordinateur de l'élève écrivait le jour, le mois et l'année"},
    };
    for (const auto& c : cases) {
        TemporaryFolder folder;
        const fs::path file = folder.write(
            "Résultats.txt", header_bytes + "\r\n" +
                                 exerciseBytes("27/01/02 9:28:12 PM", 2, 2, "4.5", "20") + "\r\n");
        ClassLoader loader(listDirectory, systemUser, c.machine);
        std::vector<Problem> guesses;
        for (const Problem& problem : loader.load({file}).results.problems)
            if (problem.kind == ProblemKind::guessed_dates) guesses.push_back(problem);
        ASSERT_EQ(guesses.size(), 1u);
        EXPECT_EQ(guesses[0].line, c.line);
        EXPECT_EQ(guesses[0].message, c.message);
    }
}

}  // namespace
}  // namespace battues::summary
