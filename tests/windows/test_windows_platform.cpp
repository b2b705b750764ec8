// The core's Windows calls: the locale's formats as Windows' regional settings give them,
// under two locales, the text conversions and the real clock's sleep.
#include <gtest/gtest.h>

#include <chrono>

#include "common/os_clock.h"
#include "results/results_line.h"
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
