// `battues --help`: which arguments ask for it, and that its text names the places given.
#include <gtest/gtest.h>

#include <string>

#include "exercise/program_usage.h"

namespace battues {
namespace {

TEST(ProgramUsage, OnlyTheHelpOptionsAskForIt) {
    struct Case {
        const char* argument;
        bool asks;
    };
    const Case cases[] = {
        {"--help", true},          {"-h", true},     {"/?", true},
        {"--helpful", false},      {"help", false},  {"-H", false},
        {"niveau-1.battues", false}, {"", false},    {"--help.battues", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isUsageOption(c.argument), c.asks) << c.argument;
}

TEST(ProgramUsage, NamesTheGuidesAndTheResultsFileGiven) {
    const std::string usage =
        programUsage("/opt/b/share/doc/battues/guide-eleve.html",
                     "/opt/b/share/doc/battues/guide-enseignant.html", "/home/léa/Solfanterra/Résultats.txt");
    EXPECT_NE(usage.find("Guide de l'élève : /opt/b/share/doc/battues/guide-eleve.html\n"), std::string::npos) << usage;
    EXPECT_NE(usage.find("Guide de l'enseignant : /opt/b/share/doc/battues/guide-enseignant.html\n"),
              std::string::npos) << usage;
    EXPECT_NE(usage.find("Résultats : /home/léa/Solfanterra/Résultats.txt\n"), std::string::npos) << usage;
    EXPECT_EQ(usage.rfind("Usage : battues [FICHIER.battues]\n", 0), 0u) << usage;
}

}  // namespace
}  // namespace battues
