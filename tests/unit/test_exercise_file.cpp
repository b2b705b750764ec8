#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>

#include "exercise/exercise_file.h"
#include "results/path_text.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace battues {
namespace {

namespace fs = std::filesystem;
using enum ExerciseFileFault;

const std::string file_name = "débutants.battues";
const std::string refused = "Le fichier d'exercice « débutants.battues » ne peut être utilisé : ";

struct GoodFile {
    const char* why;
    std::string bytes;
    ExerciseSettings expected;
};

TEST(ExerciseFile, GoodFilesGiveTheirSettings) {
    const GoodFile cases[] = {
        {"every key",
         "nom = \"Débutants\"\n"
         "battues = [\"2 temps réguliers\", \"3 temps réguliers\", \"4 temps réguliers\"]\n"
         "tempo = [60, 96]        # optional\n"
         "questions = 10\n",
         {"Débutants", {2, 5, 10}, TempoRange{60, 96}, 10}},
        {"only the required keys, in any order",
         "battues = ['5 temps 2+3']\nnom = 'Irrégulières'\n",
         {"Irrégulières", {16}, std::nullopt, std::nullopt}},
        {"a Windows editor's file: byte order mark, CR LF, comments, an array over lines",
         "\xEF\xBB\xBF# Niveau 2\r\nnom = \"  CM1 \t\"\r\nbattues = [\r\n  \"12 temps 3+3+3+3\",\r\n"
         "  \"1 temps\",   # le plus simple\r\n]\r\n",
         {"CM1", {30, 1}, std::nullopt, std::nullopt}},
        {"the widest range and the most questions",
         "nom = \"Tout\"\nbattues = [\"6 temps 3+3\"]\ntempo = [40, 208]\nquestions = 200\n",
         {"Tout", {19}, TempoRange{40, 208}, 200}},
        {"a range of one mark, one question",
         "nom = \"Lent\"\nbattues = [\"1 temps\", \"2 temps 3+2\"]\ntempo = [63, 63]\nquestions = 1\n",
         {"Lent", {1, 3}, TempoRange{63, 63}, 1}},
    };
    for (const GoodFile& good : cases) {
        SCOPED_TRACE(good.why);
        const ExerciseFileReading reading = parseExerciseFile(good.bytes, file_name);
        EXPECT_EQ(reading.fault, none) << reading.message;
        EXPECT_EQ(reading.message, "");
        EXPECT_EQ(reading.settings, good.expected);
        EXPECT_FALSE(reading.settings.isFull());
    }
}

struct BadFile {
    std::string bytes;
    ExerciseFileFault fault;
    int line;
    std::string message;  // after the sentence that names the file
};

const std::string names_and_metres = "nom = \"A\"\nbattues = [\"1 temps\"]\n";

TEST(ExerciseFile, BadFilesAreRefusedWithTheirLineAndWhatIsWrong) {
    const BadFile cases[] = {
        // Where the parser stops: at "temps", once 2 was read as a number.
        {"nom = \"A\"\nbattues = [2 temps réguliers]\n", syntax, 2,
         "ligne 2 : le texte n'est pas du TOML valide à la colonne 14 (voyez les guillemets, les "
         "virgules, les crochets, et qu'aucune clé ne revienne deux fois)."},
        // A key given twice: where its second value begins.
        {"nom = \"A\"\nnom = \"B\"\nbattues = [\"1 temps\"]\n", syntax, 2,
         "ligne 2 : le texte n'est pas du TOML valide à la colonne 7 (voyez les guillemets, les "
         "virgules, les crochets, et qu'aucune clé ne revienne deux fois)."},
        {"nom = \"D\xE9" "butants\"\n", not_utf8, 1,
         "ligne 1 : le texte n'est pas en UTF-8 (enregistrez le fichier en UTF-8)."},
        {names_and_metres + "# r\xC3" "\n", not_utf8, 3,
         "ligne 3 : le texte n'est pas en UTF-8 (enregistrez le fichier en UTF-8)."},
        {names_and_metres + "tempos = [60, 96]\nniveau = 2\n", unknown_key, 3,
         "ligne 3 : « tempos » n'est pas une clé connue (nom, battues, tempo, questions)."},
        {names_and_metres + "[exercice]\n", unknown_key, 3,
         "ligne 3 : « exercice » n'est pas une clé connue (nom, battues, tempo, questions)."},
        {"battues = [\"1 temps\"]\n", missing_key, 0,
         "la clé « nom » manque : le nom de l'exercice, comme nom = \"Débutants\"."},
        {"", missing_key, 0,
         "la clé « nom » manque : le nom de l'exercice, comme nom = \"Débutants\"."},
        {"nom = \"A\"\n", missing_key, 0,
         "la clé « battues » manque : les battues demandées, comme battues = [\"2 temps "
         "réguliers\", \"3 temps réguliers\"]."},
        {"nom = 3\nbattues = [\"1 temps\"]\n", wrong_type, 1,
         "ligne 1 : « nom » doit être un texte entre guillemets, comme nom = \"Débutants\"."},
        {"nom = \" \t \"\nbattues = [\"1 temps\"]\n", empty_name, 1, "ligne 1 : « nom » est vide."},
        {"nom = \"CM1\\nB\"\nbattues = [\"1 temps\"]\n", name_control_character, 1,
         "ligne 1 : « nom » ne doit contenir ni retour à la ligne, ni tabulation, ni autre "
         "caractère de contrôle."},
        {"nom = \"" + std::string(40, 'a') + std::string(41, 'e') /* 81 characters */ +
             "\"\nbattues = [\"1 temps\"]\n",
         name_too_long, 1, "ligne 1 : « nom » dépasse 80 caractères."},
        {"nom = \"A\"\nbattues = \"1 temps\"\n", wrong_type, 2,
         "ligne 2 : « battues » doit être une liste de noms entre crochets, comme battues = "
         "[\"2 temps réguliers\", \"3 temps réguliers\"]."},
        {"nom = \"A\"\nbattues = []\n", no_battues, 2, "ligne 2 : « battues » ne nomme aucune battue."},
        {"nom = \"A\"\nbattues = [\n  \"1 temps\",\n  5,\n]\n", wrong_type, 4,
         "ligne 4 : chaque battue doit être un nom du tableau entre guillemets, comme \"2 temps "
         "réguliers\"."},
        {"nom = \"A\"\nbattues = [\"2 temps réguliers\", \"7 temps\"]\n", unknown_battue, 2,
         "ligne 2 : « 7 temps » n'est pas une battue du tableau."},
        {"nom = \"A\"\nbattues = [\"2 Temps réguliers\"]\n", unknown_battue, 2,
         "ligne 2 : « 2 Temps réguliers » n'est pas une battue du tableau."},
        {"nom = \"A\"\nbattues = [\n  \"1 temps\",\n  \"1 temps\",\n]\n", repeated_battue, 4,
         "ligne 4 : « 1 temps » est nommée deux fois."},
        {names_and_metres + "tempo = [30, 96]\n", tempo_out_of_range, 3,
         "ligne 3 : le tempo 30 n'est pas entre 40 et 208."},
        {names_and_metres + "tempo = [\n  60,\n  209,\n]\n", tempo_out_of_range, 5,
         "ligne 5 : le tempo 209 n'est pas entre 40 et 208."},
        {names_and_metres + "tempo = [96, 60]\n", tempo_reversed, 3,
         "ligne 3 : le premier tempo (96) doit être le plus lent, et il dépasse le second (60)."},
        {names_and_metres + "tempo = [60]\n", wrong_type, 3,
         "ligne 3 : « tempo » doit être une liste de deux nombres entiers, le plus lent puis le "
         "plus rapide, comme tempo = [60, 96]."},
        {names_and_metres + "tempo = [60.5, 96]\n", wrong_type, 3,
         "ligne 3 : « tempo » doit être une liste de deux nombres entiers, le plus lent puis le "
         "plus rapide, comme tempo = [60, 96]."},
        {names_and_metres + "tempo = 60\n", wrong_type, 3,
         "ligne 3 : « tempo » doit être une liste de deux nombres entiers, le plus lent puis le "
         "plus rapide, comme tempo = [60, 96]."},
        {names_and_metres + "tempo = [61, 62]\n", tempo_without_mark, 3,
         "ligne 3 : aucun des tempos du programme n'est entre 61 et 62 (ce sont 40, 42, 44, 46, "
         "48, 50, 52, 54, 56, 58, 60, 63, 66, 69, 72, 76, 80, 84, 88, 92, 96, 100, 104, 108, "
         "112, 116, 120, 126, 132, 138, 144, 152, 160, 168, 176, 184, 192, 200 et 208)."},
        {names_and_metres + "questions = 0\n", questions_out_of_range, 3,
         "ligne 3 : le nombre de questions doit être entre 1 et 200, et non 0."},
        {names_and_metres + "questions = -4\n", questions_out_of_range, 3,
         "ligne 3 : le nombre de questions doit être entre 1 et 200, et non -4."},
        {names_and_metres + "questions = 201\n", questions_out_of_range, 3,
         "ligne 3 : le nombre de questions doit être entre 1 et 200, et non 201."},
        {names_and_metres + "questions = \"10\"\n", wrong_type, 3,
         "ligne 3 : « questions » doit être un nombre entier, comme questions = 10."},
        {names_and_metres + "questions = 10.0\n", wrong_type, 3,
         "ligne 3 : « questions » doit être un nombre entier, comme questions = 10."},
    };
    for (const BadFile& bad : cases) {
        SCOPED_TRACE(bad.bytes);
        const ExerciseFileReading reading = parseExerciseFile(bad.bytes, file_name);
        EXPECT_FALSE(reading.ok());
        EXPECT_EQ(reading.fault, bad.fault);
        EXPECT_EQ(reading.line, bad.line);
        EXPECT_EQ(reading.message, refused + bad.message);
    }
}

struct TempDir {
    TempDir() {
        const auto unique = std::chrono::steady_clock::now().time_since_epoch().count();
        path = fs::temp_directory_path() / ("battues-exercise-file-" + std::to_string(unique));
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
};

void write(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

TEST(ExerciseFile, ReadFromDiskByItsUtf8Name) {
    TempDir dir;
    const fs::path file = dir.path / pathFromUtf8(file_name);
    write(file, "nom = \"Débutants\"\nbattues = [\"1 temps\"]\n");
    const ExerciseFileReading good = readExerciseFile(file);
    EXPECT_EQ(good.fault, none) << good.message;
    EXPECT_EQ(good.settings.name, "Débutants");
    // A fault found in the text names the file as it is called, without its folder.
    write(file, "nom = \"Débutants\"\nbattues = [\"13 temps\"]\n");
    EXPECT_EQ(readExerciseFile(file).message,
              refused + "ligne 2 : « 13 temps » n'est pas une battue du tableau.");
}

TEST(ExerciseFile, FilesThatCannotBeReadAreRefused) {
    TempDir dir;
    const fs::path file = dir.path / pathFromUtf8(file_name);
    struct Case {
        const char* why;
        std::function<void()> make;
        ExerciseFileFault fault;
        std::string message;
    };
    const Case cases[] = {
        {"missing", [] {}, missing, "il n'existe pas."},
        {"a folder", [&] { fs::create_directory(file); }, is_a_directory, "c'est un dossier."},
        {"too large", [&] { write(file, "#" + std::string(16 * 1024, ' ')); }, too_large,
         "il dépasse 16 Kio, bien plus qu'un exercice n'en demande."},
#ifndef _WIN32
        {"a FIFO, never opened", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
         not_a_regular_file, "ce n'est pas un fichier ordinaire."},
#endif
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.why);
        each.make();
        const ExerciseFileReading reading = readExerciseFile(file);
        EXPECT_EQ(reading.fault, each.fault);
        EXPECT_EQ(reading.line, 0);
        EXPECT_EQ(reading.message, refused + each.message);
        fs::remove_all(file);
    }
    // 16 KiB exactly is still an exercise file.
    write(file, names_and_metres + "#" + std::string(16 * 1024 - names_and_metres.size() - 1, ' '));
    ASSERT_EQ(fs::file_size(file), 16u * 1024);
    EXPECT_EQ(readExerciseFile(file).fault, none);
}

}  // namespace
}  // namespace battues
