#pragma once
// COM on the calling thread, in the apartment the caller names, while the object lives.

#include <windows.h>
#include <objbase.h>

namespace battues::win32 {

class ComApartment {
public:
    // `model`: CoInitializeEx's flags (COINIT_APARTMENTTHREADED for the shell's dialogs,
    // COINIT_MULTITHREADED for the audio engine's threads).
    explicit ComApartment(DWORD model) : result_(CoInitializeEx(nullptr, model)) {}
    ~ComApartment() {
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    HRESULT result() const { return result_; }

private:
    HRESULT result_;
};

}  // namespace battues::win32
