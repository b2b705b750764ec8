// The results line's date and time as Windows writes them under every short date and long
// time its Region settings offer (the pictures given to the program's own formatting calls),
// read back by the summary's reading as battues-bilan.exe reads a file; the tests' writer of
// those pictures, which the Linux tests use, checked against Windows' calls; and the user's own
// settings changed as the settings page changes them, which the program's formats follow.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tests/support/region_round_trip.h"
#include "tests/support/windows_picture.h"
#include "tests/support/windows_region_formats.h"
#include "windows/platform/utf16.h"
#include "windows/platform/windows_locale_format.h"

namespace battues {
namespace {

using testing::RegionLocale;

// Every picture a locale offers with every other; then the typed ones with their locale.
template <typename Check>
void forEveryOfferedFormat(Check check) {
    for (const RegionLocale& locale : testing::region_locales)
        for (const char* date : locale.dates)
            for (const char* time : locale.times) check(locale, date, time);
}
template <typename Check>
void forEveryFormat(Check check) {
    forEveryOfferedFormat(check);
    for (const testing::TypedPicture& typed : testing::typed_pictures)
        check(testing::regionLocale(typed.locale), typed.date, typed.time);
}

// The typed pictures are left to the round trip: beside a day, Wine writes some German names
// as its locale data's dated forms ("17. Sept. 26"), where Windows keeps "Sep".
TEST(WindowsRegionFormats, WindowsWritesEachOfferedPictureAsTheTestsWriterDoes) {
    forEveryOfferedFormat([](const RegionLocale& locale, const char* date, const char* time) {
        SCOPED_TRACE(std::string(locale.name) + " " + date + " " + time);
        const win32::PictureLocaleFormat windows(locale.name, date, time);
        const testing::WrittenAfterPictures tests(locale, date, time);
        for (const ResultsLineValues& values : testing::termExercises()) {
            EXPECT_EQ(windows.shortDate(values.when), tests.shortDate(values.when));
            EXPECT_EQ(windows.longTime(values.when), tests.longTime(values.when));
        }
    });
}

// Every month's name in the three languages, as Windows writes them.
TEST(WindowsRegionFormats, MonthNamesAreTheTestsOnes) {
    for (const char* name : {"fr-FR", "en-US", "de-DE"}) {
        const RegionLocale& locale = testing::regionLocale(name);
        const win32::PictureLocaleFormat windows(name, "MMM", "HH");
        for (int month = 1; month <= 12; ++month)
            EXPECT_EQ(windows.shortDate({2027, month, 1, 0, 0, 0, 0}),
                      locale.months[static_cast<std::size_t>(month - 1)])
                << name << " " << month;
    }
}

TEST(WindowsRegionFormats, EveryFormatComesBackExactly) {
    forEveryFormat([](const RegionLocale& locale, const char* date, const char* time) {
        SCOPED_TRACE(std::string(locale.name) + " " + date + " " + time);
        for (const DateOrder machine : {DateOrder::day_first, DateOrder::month_first})
            testing::expectTermComesBackExactly(win32::PictureLocaleFormat(locale.name, date, time),
                                                machine);
    });
}

// 2 January 2027 at 21:28:16 alone in its file: a guess the reading counts where the form
// cannot tell, never one with a month name.
TEST(WindowsRegionFormats, TheEveningOnceMisreadAloneIsExactOrAGuessSaidSo) {
    const ResultsLineValues evening = testing::exerciseAt({2027, 1, 2, 21, 28, 16, 0}, 9);
    const struct {
        const char* date;
        bool guessed;
    } cases[] = {{"M/d/yy", true}, {"MM/dd/yy", true}, {"yy/MM/dd", true}, {"dd-MMM-yy", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(testing::expectLineAloneExactOrGuessed(
                      evening, win32::PictureLocaleFormat("en-US", c.date, "h:mm:ss tt"),
                      DateOrder::month_first),
                  c.guessed)
            << c.date;
    }
}

// The user's short date and long time, set as the Region settings page sets them (SetLocaleInfo
// stores sShortDate and sTimeFormat under HKCU\Control Panel\International and derives sDate,
// iDate, sTime and iTime from them), and put back as they were.
class UserRegionalSettings {
public:
    UserRegionalSettings() : date_(current(LOCALE_SSHORTDATE)), time_(current(LOCALE_STIMEFORMAT)) {}
    ~UserRegionalSettings() {
        SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, date_.c_str());
        SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, time_.c_str());
    }
    UserRegionalSettings(const UserRegionalSettings&) = delete;
    UserRegionalSettings& operator=(const UserRegionalSettings&) = delete;

    bool set(const char* date, const char* time) const {
        return SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, win32::toUtf16(date).c_str()) &&
               SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, win32::toUtf16(time).c_str());
    }
    static std::string localeName() {
        wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
        GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH);
        return win32::toUtf8(name);
    }

private:
    static std::wstring current(LCTYPE type) {
        wchar_t value[80] = {};
        GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, value, 80);
        return value;
    }
    std::wstring date_;
    std::wstring time_;
};

TEST(WindowsUserRegionalSettings, TheProgramWritesThemAndTheSummaryOnThatComputerReadsThemBack) {
    const UserRegionalSettings settings;
    const struct {
        const char* date;
        const char* time;
        DateOrder order;
    } cases[] = {
        {"M/d/yy", "h:mm:ss tt", DateOrder::month_first},
        {"MM/dd/yy", "h:mm:ss tt", DateOrder::month_first},
        {"yy/MM/dd", "h:mm:ss tt", DateOrder::year_first},
        {"dd-MMM-yy", "h:mm:ss tt", DateOrder::day_first},
        {"dd/MM/yyyy", "HH:mm:ss", DateOrder::day_first},
    };
    const ResultsLineValues evening = testing::exerciseAt({2027, 1, 2, 21, 28, 16, 0}, 9);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.date) + " " + c.time);
        ASSERT_TRUE(settings.set(c.date, c.time));
        const SystemLocaleFormat user;
        const win32::PictureLocaleFormat pictures(UserRegionalSettings::localeName(), c.date,
                                                  c.time);
        EXPECT_EQ(user.shortDate(evening.when), pictures.shortDate(evening.when));
        EXPECT_EQ(user.longTime(evening.when), pictures.longTime(evening.when));
        // battues-bilan.exe on this computer takes its order for what nothing else tells.
        const DateOrder machine = dateOrderOf(user);
        EXPECT_EQ(machine, c.order);
        testing::expectTermComesBackExactly(user, machine);
        // Alone, the evening is a guess at most, and the computer that wrote it guesses right.
        testing::expectLineAloneExactOrGuessed(evening, user, machine);
        const summary::FileReading alone =
            summary::readResultsBytes(testing::resultsFileBytes({evening}, user), machine);
        ASSERT_EQ(alone.lines.size(), 1u);
        testing::expectSameSecond(alone.lines.front().values.when, evening.when);
    }
}

}  // namespace
}  // namespace battues
