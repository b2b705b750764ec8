#include "windows/window/session_end.h"

#include "windows/platform/utf16.h"

namespace battues::win32 {

namespace {

// Short, as the shutdown screen gives them a glance; Windows cuts them after 256 characters.
constexpr const wchar_t* saving_reason = L"Enregistrement des résultats de l'exercice…";
constexpr const wchar_t* failed_reason_start =
    L"Les résultats de l'exercice n'ont pas pu être enregistrés : ";

// In the manner of the sound log: one line, "battues: " first, for whoever reads standard
// error; a failure's reason is the program's own French message.
std::string whatBecameOfTheLine(const ExitSave& outcome) {
    switch (outcome.outcome) {
        case ExitSave::Outcome::nothing_to_save: return "no question was asked, no line to write";
        case ExitSave::Outcome::saved: return "the exercise's line was written to the results file";
        case ExitSave::Outcome::already_saved: return "the exercise's line was already written";
        case ExitSave::Outcome::failed:
            return "the exercise's line could not be written: " + outcome.reason;
    }
    return {};
}

}  // namespace

SessionEnd::Hold SessionEnd::systemHold(HWND window) {
    return {[window](const std::wstring& reason) { ShutdownBlockReasonCreate(window, reason.c_str()); },
            [window] { ShutdownBlockReasonDestroy(window); }};
}

SessionEnd::SessionEnd(Exercise& exercise, Hold hold,
                       std::function<void(const std::string&)> show_error, std::ostream& diagnostics)
    : exercise_(exercise), hold_(std::move(hold)), show_error_(std::move(show_error)),
      diagnostics_(&diagnostics) {}

ExitSave SessionEnd::saveHolding() {
    hold_.show(saving_reason);
    const ExitSave outcome = exercise_.saveBeforeExit();
    if (outcome.outcome == ExitSave::Outcome::failed) {
        // Left up: Windows' screen says why the end is refused, and goes on saying it until a
        // save succeeds or the program ends.
        hold_.show(failed_reason_start + toUtf16(outcome.reason));
    } else {
        hold_.release();
    }
    if (outcome.outcome == ExitSave::Outcome::saved) saved_at_session_end_ = true;
    return outcome;
}

bool SessionEnd::queryEnd() {
    const ExitSave outcome = saveHolding();
    tell("the session is ending", outcome);
    told_ = true;
    if (outcome.outcome != ExitSave::Outcome::failed) return true;
    pending_error_ = outcome.reason;
    return false;
}

bool SessionEnd::ended(bool ending) {
    if (!ending) {
        told_ = false;
        return saved_at_session_end_;
    }
    if (saved_at_session_end_) return true;  // by the query, which told it
    const ExitSave outcome = saveHolding();
    // A save tried now is told; what the query found and told is not told twice.
    const bool tried_now = outcome.outcome == ExitSave::Outcome::saved ||
                           outcome.outcome == ExitSave::Outcome::failed;
    if (tried_now || !told_) tell("the session ends", outcome);
    return true;
}

void SessionEnd::showPendingError() {
    if (pending_error_.empty()) return;
    const std::string error = std::move(pending_error_);
    pending_error_.clear();
    if (show_error_) show_error_(error);
}

void SessionEnd::tell(const char* moment, const ExitSave& outcome) {
    *diagnostics_ << "battues: " << moment << ": " << whatBecameOfTheLine(outcome) << '\n'
                  << std::flush;
}

}  // namespace battues::win32
