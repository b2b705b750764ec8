/*
 * Checks how doubles and whole numbers are turned into text. One table row drives six comparisons:
 * the full text, the average and the grade, each with a comma and then with a full stop. The
 * full-stop expectations are derived from the comma ones, so a new case needs its comma texts
 * alone.
 */
#include <gtest/gtest.h>

#include "common/number_text.h"

namespace battues {
namespace {

struct RealCase {
    double value;
    const char* text;     // with a comma
    const char* average;  // cut to 4
    const char* grade;    // cut to 5
};

// Full texts carry up to 15 significant digits with the last one rounded, so 2/3 ends in 7. The
// cuts do not round: the same value gives 0,66 and 0,666. The separator counts as a character,
// which is why 123.456 cut to 4 ends in a bare comma.
const RealCase real_cases[] = {
    {87.0 / 11, "7,90909090909091", "7,90", "7,909"},
    {180.0 / 14, "12,8571428571429", "12,8", "12,85"},
    {2.0 / 3, "0,666666666666667", "0,66", "0,666"},
    {7.0 / 2, "3,5", "3,5", "3,5"},
    {20, "20", "20", "20"},
    {21, "21", "21", "21"},
    {0, "0", "0", "0"},
    {123.456, "123,456", "123,", "123,4"},
    {12.25, "12,25", "12,2", "12,25"},
    {123.5, "123,5", "123,", "123,5"},
    {1234.5, "1234,5", "1234", "1234,"},
    {2.5, "2,5", "2,5", "2,5"},
    {7, "7", "7", "7"},
    // Grades kept as doubles: 20 x 7 / 25 is 5,6, not 5,599.
    {20.0 * 7 / 25, "5,6", "5,6", "5,6"},
    {20.0 * 1 / 25, "0,8", "0,8", "0,8"},
    {20.0 / 3, "6,66666666666667", "6,66", "6,666"},
    {40.0 / 3, "13,3333333333333", "13,3", "13,33"},
    {86399, "86399", "8639", "86399"},
    {0.001, "0,001", "0,00", "0,001"},
    {1e20, "100000000000000000000", "1000", "10000"},
    {-2.5, "-2,5", "-2,5", "-2,5"},
};

// Works on its own copy, so the table stays intact; a text without a comma comes back unchanged.
std::string withFullStop(std::string text) {
    for (char& c : text)
        if (c == ',') c = '.';
    return text;
}

TEST(NumberText, RealTextsAndTheirCutsWithEitherSeparator) {
    for (const auto& c : real_cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(realText(c.value, ","), c.text);
        EXPECT_EQ(averageText(c.value, ","), c.average);
        EXPECT_EQ(gradeText(c.value, ","), c.grade);
        EXPECT_EQ(realText(c.value, "."), withFullStop(c.text));
        EXPECT_EQ(averageText(c.value, "."), withFullStop(c.average));
        EXPECT_EQ(gradeText(c.value, "."), withFullStop(c.grade));
    }
}

TEST(NumberText, CutCountsCharactersNotBytes) {
    // A separator of more than one byte (Arabic decimal separator U+066B) counts as one.
    EXPECT_EQ(averageText(2.0 / 3, "\u066B"), "0\u066B66");
    // A limit beyond the end of the text gives the whole text.
    EXPECT_EQ(firstCharacters("ab", 5), "ab");
}

TEST(NumberText, WholeNumbers) {
    EXPECT_EQ(wholeText(0), "0");
    EXPECT_EQ(wholeText(1234567), "1234567");
    EXPECT_EQ(wholeText(-12), "-12");
}

}  // namespace
}  // namespace battues
