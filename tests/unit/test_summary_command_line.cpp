// battues-bilan's command line, and what it prints of a pupil's folder on a terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "summary/command_line.h"
#include "summary/printable_text.h"

namespace battues::summary {
namespace {

namespace fs = std::filesystem;

struct LineCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string error;  // empty: understood
    std::optional<fs::path> csv;
    bool decimal_comma;
    std::vector<fs::path> sources;
};

void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

class CommandLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLineTest, UnderstandsOptionsInAnyOrder) {
    const LineCase& c = GetParam();
    const CommandLine line = parseCommandLine(c.arguments);
    EXPECT_EQ(line.error, c.error);
    if (!c.error.empty()) return;
    EXPECT_EQ(line.csvFile, c.csv);
    EXPECT_EQ(line.decimalComma, c.decimal_comma);
    EXPECT_EQ(line.sources, c.sources);
}

const std::string needs_a_name = "--csv demande le nom du fichier à écrire";

INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineTest,
    ::testing::Values(
        LineCase{"NothingIsTheHomesInAWindow", {}, "", std::nullopt, false, {"/home"}},
        LineCase{"SourcesThenOptions", {"classe", "--decimal-comma", "--csv", "bilan.csv"}, "",
                 "bilan.csv", true, {"classe"}},
        LineCase{"OptionsBetweenSources", {"a", "--csv", "-", "b", "--decimal-comma"}, "", "-",
                 true, {"a", "b"}},
        LineCase{"NameGivenWithAnEqualsSign", {"--csv=--odd.csv", "a"}, "", "--odd.csv", false,
                 {"a"}},
        LineCase{"DoubleDashEndsTheOptions", {"--csv", "x.csv", "--", "--decimal-comma", "-a"},
                 "", "x.csv", false, {"--decimal-comma", "-a"}},
        // The name was forgotten: the next option is not taken for it, nor the source after.
        LineCase{"ForgottenNameBeforeAnOption", {"--csv", "--decimal-comma", "old.csv"},
                 needs_a_name, std::nullopt, false, {}},
        LineCase{"ForgottenNameAtTheEnd", {"a", "--csv"}, needs_a_name, std::nullopt, false, {}},
        LineCase{"EmptyName", {"--csv="}, needs_a_name, std::nullopt, false, {}},
        LineCase{"UnknownOptionIsShownSafely", {"--x\x1b[2J"}, "option inconnue : --x?[2J",
                 std::nullopt, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct PrintableCase {
    const char* name;
    std::string text;
    std::string shown;
};

void PrintTo(const PrintableCase& c, std::ostream* out) { *out << c.name; }

class PrintableTextTest : public ::testing::TestWithParam<PrintableCase> {};

TEST_P(PrintableTextTest, ControlsBecomeMarksAndTheRestStays) {
    EXPECT_EQ(printableText(GetParam().text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PrintableTextTest,
    ::testing::Values(
        PrintableCase{"AccentsAndSymbolsStay", "Jérôme – 5 € ✓", "Jérôme – 5 € ✓"},
        PrintableCase{"EscapeSequenceAndBell", "a\x1b]0;title\x07z", "a?]0;title?z"},
        PrintableCase{"TabNewLineCarriageReturnAndDelete", "a\tb\nc\rd\x7f", "a?b?c?d?"},
        PrintableCase{"C1ControlSequenceIntroducer", "a\u009B31mb", "a?31mb"},
        PrintableCase{"TagCharactersAreNotInvisible", "a\U000E0041\U000E007Fb", "a??b"},
        PrintableCase{"BytesThatAreNotUtf8", "j\xE9r\xF4me", "j\uFFFDr\uFFFDme"},
        PrintableCase{"LoneC1ByteIsNotUtf8", "a\x9b" "b", "a\uFFFDb"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProblemText, PathLineMessageAndExcerptAllMadeSafe) {
    const Problem problem{ProblemKind::damaged_line, fs::path("/home/e\x1b[31m/R\xE9sultats.txt"),
                          3, "ligne illisible", "\x1b[2Jx"};
    EXPECT_EQ(problemText(problem),
              "/home/e?[31m/R\uFFFDsultats.txt:3: ligne illisible : « ?[2Jx »");
}

}  // namespace
}  // namespace battues::summary
