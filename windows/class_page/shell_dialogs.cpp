#include "windows/class_page/shell_dialogs.h"

#include <objbase.h>
#include <shobjidl.h>

namespace battues::win32 {

namespace fs = std::filesystem;

namespace {

// Releases a COM interface when it goes out of scope.
template <class Interface>
class Held {
public:
    Held() = default;
    ~Held() {
        if (pointer_ != nullptr) pointer_->Release();
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    Interface* operator->() const { return pointer_; }
    Interface* get() const { return pointer_; }
    Interface** out() { return &pointer_; }
    void** outVoid() { return reinterpret_cast<void**>(&pointer_); }

private:
    Interface* pointer_ = nullptr;
};

// Opens the dialog on `folder`; a folder the shell cannot name leaves the dialog's own choice.
void startIn(IFileDialog* dialog, const std::optional<fs::path>& folder) {
    if (!folder) return;
    Held<IShellItem> item;
    if (SUCCEEDED(SHCreateItemFromParsingName(folder->c_str(), nullptr, IID_IShellItem, item.outVoid())))
        dialog->SetFolder(item.get());
}

// Shows the dialog and reads the file-system path chosen; Cancel is no failure.
DialogChoice showAndRead(IFileDialog* dialog) {
    DialogChoice choice;
    const HRESULT shown = dialog->Show(nullptr);
    if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return choice;
    if (FAILED(shown)) {
        choice.failure = shown;
        return choice;
    }
    Held<IShellItem> result;
    if (const HRESULT got = dialog->GetResult(result.out()); FAILED(got)) {
        choice.failure = got;
        return choice;
    }
    PWSTR name = nullptr;
    if (const HRESULT named = result->GetDisplayName(SIGDN_FILESYSPATH, &name); FAILED(named)) {
        choice.failure = named;
        return choice;
    }
    choice.path = fs::path(std::wstring(name));
    CoTaskMemFree(name);
    return choice;
}

// Adds `wanted` to the dialog's options.
HRESULT addOptions(IFileDialog* dialog, FILEOPENDIALOGOPTIONS wanted) {
    FILEOPENDIALOGOPTIONS options = 0;
    if (const HRESULT got = dialog->GetOptions(&options); FAILED(got)) return got;
    return dialog->SetOptions(options | wanted);
}

}  // namespace

DialogChoice chooseResultsFolder(const std::wstring& title, const std::optional<fs::path>& start) {
    Held<IFileOpenDialog> dialog;
    DialogChoice failed;
    failed.failure = CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IFileOpenDialog, dialog.outVoid());
    if (FAILED(failed.failure)) return failed;
    // Only a real folder: a library or a network place the summary cannot read is not offered.
    failed.failure = addOptions(dialog.get(), FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    if (FAILED(failed.failure)) return failed;
    dialog->SetTitle(title.c_str());
    dialog->SetOkButtonLabel(L"Choisir ce dossier");
    startIn(dialog.get(), start);
    return showAndRead(dialog.get());
}

DialogChoice choosePageFile(const std::wstring& title, const std::optional<fs::path>& folder,
                            const std::wstring& proposedName) {
    Held<IFileSaveDialog> dialog;
    DialogChoice failed;
    failed.failure = CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IFileSaveDialog, dialog.outVoid());
    if (FAILED(failed.failure)) return failed;
    // The dialog asks before a page of an earlier term or another class is replaced.
    failed.failure = addOptions(dialog.get(), FOS_OVERWRITEPROMPT | FOS_FORCEFILESYSTEM |
                                                  FOS_PATHMUSTEXIST | FOS_NOREADONLYRETURN);
    if (FAILED(failed.failure)) return failed;
    const COMDLG_FILTERSPEC pages[] = {{L"Page web", L"*.html;*.htm"}};
    dialog->SetFileTypes(1, pages);
    dialog->SetDefaultExtension(L"html");
    dialog->SetTitle(title.c_str());
    dialog->SetFileName(proposedName.c_str());
    startIn(dialog.get(), folder);
    return showAndRead(dialog.get());
}

}  // namespace battues::win32
