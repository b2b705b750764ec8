// The core's Windows calls: the locale's formats as Windows' regional settings give them,
// under two locales, the text conversions and the real clock's sleep.
#include <gtest/gtest.h>

#include <chrono>

#include "common/os_clock.h"
#include "results/results_line.h"
#include "windows/platform/utf16.h"
#include "windows/platform/windows_locale_format.h"

namespace battues {
namespace {

using win32::NamedLocaleFormat;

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
    const NamedLocaleFormat locale(expected.locale);
    const LocalDateTime when{2024, 3, 5, 14, 7, 9, 512};
    EXPECT_EQ(locale.decimalSeparator(), expected.separator);
    EXPECT_EQ(locale.shortDate(when), expected.date);
    EXPECT_EQ(locale.longTime(when), expected.time);

    ExerciseTotals totals;
    totals.nbquestions = 11;
    totals.nbjustes = 9;
    totals.nbfausses = 3;
    totals.nbabandons = 2;
    totals.reflexion = 87;
    totals.moyenne = 180.0 / 14.0;
    EXPECT_EQ(exerciseLine(totals, when, locale), expected.line);
}

INSTANTIATE_TEST_SUITE_P(FrenchAndEnglish, WindowsLocale, ::testing::ValuesIn(locale_cases));

TEST(WindowsLocale, MidnightGivesTheDateAloneInEitherLocale) {
    const LocalDateTime midnight{2024, 12, 31, 0, 0, 0, 0};
    ExerciseTotals totals;
    totals.nbquestions = 1;
    totals.moyenne = no_grade_yet;
    EXPECT_EQ(exerciseLine(totals, midnight, NamedLocaleFormat(L"fr-FR")).substr(0, 12),
              "31/12/2024 R");
    EXPECT_EQ(exerciseLine(totals, midnight, NamedLocaleFormat(L"en-US")).substr(0, 12),
              "12/31/2024 R");
}

TEST(WindowsText, Utf8AndUtf16RoundTripAccentsAndCharactersBeyondTheFirstPlane) {
    for (const std::string text : {"", "Résultats", "Réécouter", "\xF0\x9D\x84\x9E clef"}) {
        EXPECT_EQ(win32::toUtf8(win32::toUtf16(text)), text);
    }
    EXPECT_EQ(win32::toUtf16("é"), std::wstring(1, L'\u00E9'));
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
