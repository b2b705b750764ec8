#pragma once
// Qt's own texts (file dialogs, standard buttons, context menus) in French, as the rest of both
// programs' windows, from the translations Debian ships in qt6-translations-l10n.

class QCoreApplication;

namespace battues {

// Installs Qt's French translation in `application`; false when it is not installed on this
// computer, and Qt's texts stay in English.
bool loadQtFrenchTexts(QCoreApplication& application);

}  // namespace battues
