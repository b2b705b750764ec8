#include "exercise/program_usage.h"

namespace battues {

bool isUsageOption(std::string_view argument) {
    return argument == "--help" || argument == "-h" || argument == "/?";
}

std::string programUsage(const std::string& pupil_guide, const std::string& teacher_guide,
                         const std::string& results_file) {
    return "Usage : battues [FICHIER.battues]\n"
           "Reconnaissance auditive de battues : reconnaître à l'oreille la battue d'un chef\n"
           "d'orchestre parmi les trente du tableau.\n\n"
           "  FICHIER.battues  ouvre l'exercice de l'enseignant que décrit ce fichier\n"
           "  --help           affiche cette aide\n\n"
           "Touches : Espace pose une question (ou la rejoue), R la rejoue, Échap abandonne,\n"
           "les flèches et Entrée répondent sur le tableau, N dit la note et le score, F1 dit\n"
           "les touches, Ctrl+Q quitte et enregistre.\n\n"
           "Guide de l'élève : " + pupil_guide + "\n"
           "Guide de l'enseignant : " + teacher_guide + "\n"
           "Résultats : " + results_file + "\n";
}

}  // namespace battues
