/*
 * Sorts the command line into a folder, a page file or a reason to show the usage. Arguments are
 * taken in order, and the first that asks for the usage, looks like an option or is empty ends the
 * parsing; the rest are told apart by position alone. Places reach the result only once the whole
 * line is accepted, so a result with usage set carries neither folder nor page file.
 */
#include "windows/class_page/page_arguments.h"

#include "windows/platform/utf16.h"

namespace battues::win32 {

namespace {

bool asksUsage(const std::wstring& argument) {
    return argument == L"/?" || argument == L"-h" || argument == L"--help" || argument == L"--aide";
}

// An option this program does not know is told, not taken for a folder named "-x".
bool looksLikeOption(const std::wstring& argument) {
    // A second slash or backslash makes it a path: "-x" and "/x" are options, "/x/y" and a lone
    // "-" are places.
    return argument.size() > 1 && (argument[0] == L'-' || argument[0] == L'/') &&
           argument.find_first_of(L"\\/", 1) == std::wstring::npos;
}

}  // namespace

PageArguments parsePageArguments(const std::vector<std::wstring>& arguments) {
    PageArguments parsed;
    std::vector<std::filesystem::path> places;
    for (const std::wstring& argument : arguments) {
        // Asked before the option test, which "/?" and "--help" would also meet, and so be told as
        // unknown.
        if (asksUsage(argument)) {
            parsed.usage = true;
            return parsed;
        }
        if (looksLikeOption(argument)) {
            parsed.usage = true;
            parsed.error = "Option inconnue : " + toUtf8(argument);
            return parsed;
        }
        if (argument.empty()) {
            parsed.usage = true;
            parsed.error = "Un nom de dossier ou de fichier est vide.";
            return parsed;
        }
        places.emplace_back(argument);
    }
    if (places.size() > 2) {
        parsed.usage = true;
        parsed.error = "Trop de noms : un dossier, puis au plus le fichier de la page.";
        return parsed;
    }
    if (!places.empty()) parsed.folder = places[0];
    if (places.size() == 2) parsed.pageFile = places[1];
    return parsed;
}

std::string pageUsageText() {
    return "Bilan de la classe : la page web des résultats de la classe, ouverte dans le "
           "navigateur.\n\n"
           "battues-bilan-page.exe [DOSSIER [FICHIER.html]]\n\n"
           "Sans rien, le programme demande le dossier des résultats recueillis (C:\\Solfanterra "
           "d'abord), puis où enregistrer la page (« Bilan de la classe.html » dans Documents).\n"
           "DOSSIER : le dossier des résultats, sans le demander.\n"
           "FICHIER.html : la page à écrire, sans le demander.";
}

}  // namespace battues::win32
