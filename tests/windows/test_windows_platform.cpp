// The core's Windows calls: the locale's formats as Windows' regional settings give them,
// under two locales, the text conversions, the reasons of Windows' error codes and the real
// clock's sleep.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstring>

#include "common/os_clock.h"
#include "results/results_line.h"
#include "results/system_error_text.h"
#include "windows/platform/system_error_codes.h"
#include "windows/platform/utf16.h"

namespace battues {
namespace {

struct LocaleCase {
    const wchar_t* locale;
    const char* separator;
    const char* date;
    const char* time;
    const char* line;  // the worked example's exercise line
};

const LocaleCase locale_cases[] = {
    {L"fr-FR", ",", "05/03/2024", "14:07:09",
     "05/03/2024 14:07:09 Reconnaissance auditive de battues , Questions: 11, Justes: 9, "
     "Fausses: 3, Abandons: 2, Rapidité: 7,90 sec., Note: 12,85"},
    {L"en-US", ".", "3/5/2024", "2:07:09 PM",
     "3/5/2024 2:07:09 PM Reconnaissance auditive de battues , Questions: 11, Justes: 9, "
     "Fausses: 3, Abandons: 2, Rapidité: 7.90 sec., Note: 12.85"},
};

class WindowsLocale : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(WindowsLocale, GivesItsSeparatorDateAndTimeAndTheExerciseLineFollowsThem) {
    const LocaleCase& expected = GetParam();
    const SystemLocaleFormat locale(win32::toUtf8(expected.locale));
    const LocalDateTime when{2024, 3, 5, 14, 7, 9, 512};
    EXPECT_EQ(locale.decimalSeparator(), expected.separator);
    EXPECT_EQ(locale.shortDate(when), expected.date);
    EXPECT_EQ(locale.longTime(when), expected.time);

    ResultsLineValues line;
    line.when = when;
    line.totals = {11, 9, 3, 2, 180.0 / 14.0};
    line.averageSeconds = 87.0 / 11;
    EXPECT_EQ(exerciseLine(line, locale), expected.line);
}

INSTANTIATE_TEST_SUITE_P(FrenchAndEnglish, WindowsLocale, ::testing::ValuesIn(locale_cases));

TEST(WindowsLocale, MidnightGivesTheDateAloneInEitherLocale) {
    ResultsLineValues line;
    line.when = {2024, 12, 31, 0, 0, 0, 0};
    line.totals = {1, 0, 0, 0, no_grade_yet};
    EXPECT_EQ(exerciseLine(line, SystemLocaleFormat("fr-FR")).substr(0, 12), "31/12/2024 R");
    EXPECT_EQ(exerciseLine(line, SystemLocaleFormat("en-US")).substr(0, 12), "12/31/2024 R");
}

TEST(WindowsText, Utf8AndUtf16RoundTripAccentsAndCharactersBeyondTheFirstPlane) {
    for (const std::string text : {"", "Résultats", "Réécouter", "\xF0\x9D\x84\x9E clef"}) {
        EXPECT_EQ(win32::toUtf8(win32::toUtf16(text)), text);
    }
    EXPECT_EQ(win32::toUtf16("é"), std::wstring(1, L'\u00E9'));
}

struct ReasonCase {
    DWORD code;
    const char* text;  // the start of the reason
    SystemErrorKind kind;
};

// The failures a teacher meets in the program's French; others in Windows' own words with
// their code. The C library's words for the same number (strerror(3) is "No such process")
// tell nothing of a Windows failure.
const ReasonCase reason_cases[] = {
    {ERROR_FILE_NOT_FOUND, "fichier introuvable", SystemErrorKind::other},
    {ERROR_PATH_NOT_FOUND, "dossier introuvable", SystemErrorKind::other},
    {ERROR_ACCESS_DENIED, "accès refusé", SystemErrorKind::access_denied},
    {ERROR_SHARING_VIOLATION, "fichier ouvert par un autre programme", SystemErrorKind::other},
    {ERROR_DISK_FULL, "disque plein", SystemErrorKind::other},
    {ERROR_WRITE_PROTECT, "disque protégé en écriture", SystemErrorKind::other},
    {ERROR_CANT_RESOLVE_FILENAME, "liens symboliques en boucle", SystemErrorKind::other},
    {win32::error_directory_not_supported, "c'est un dossier", SystemErrorKind::is_a_directory},
    {ERROR_NO_DATA, "aucun programme ne lit ce tube", SystemErrorKind::pipe_without_reader},
    {ERROR_INVALID_FUNCTION, "", SystemErrorKind::other},
    {ERROR_INVALID_PARAMETER, "", SystemErrorKind::other},
};

TEST(WindowsErrorReasons, AreTheProgramsFrenchOrWindowsOwnWordsNeverACLibraryName) {
    for (const ReasonCase& c : reason_cases) {
        const std::string text = systemErrorText(static_cast<int>(c.code));
        const std::string code = ", erreur Windows " + std::to_string(c.code);
        if (*c.text != '\0') {
            EXPECT_EQ(text, c.text) << c.code;
        } else {
            // Windows' words, then the code.
            ASSERT_GT(text.size(), code.size()) << c.code << ": " << text;
            EXPECT_EQ(text.substr(text.size() - code.size()), code) << c.code;
        }
        EXPECT_EQ(text.find(std::strerror(static_cast<int>(c.code))), std::string::npos) << c.code << ": " << text;
        EXPECT_EQ(systemErrorKind(static_cast<int>(c.code)), c.kind) << c.code;
    }
    // A code Windows has no words for is still named.
    EXPECT_EQ(systemErrorText(99999), "erreur Windows 99999");
}

TEST(WindowsClock, TheSleepNeverEndsBeforeItsDeadline) {
    using namespace std::chrono;
    for (const auto wait : {microseconds(300), microseconds(1500), microseconds(12'000)}) {
        const TimelinePoint deadline = steady_clock::now() + wait;
        sleepUntilSteady(deadline);
        EXPECT_GE(steady_clock::now(), deadline) << wait.count() << " us";
    }
    // A deadline already passed returns.
    sleepUntilSteady(steady_clock::now() - milliseconds(5));
}

}  // namespace
}  // namespace battues
