#pragma once
// What a client of Windows' accessibility interface (MSAA) passes and gets back, for the tests
// that read the window as a screen reader does.

#include <windows.h>
#include <oleacc.h>

#include <string>

namespace battues::testing {

// The VARIANT that names child `id` of an object (CHILDID_SELF: the object itself).
inline VARIANT childId(long id) {
    VARIANT which;
    VariantInit(&which);
    which.vt = VT_I4;
    which.lVal = id;
    return which;
}

// A BSTR's text, the BSTR freed; empty for none.
inline std::wstring takeText(BSTR text) {
    if (text == nullptr) return {};
    std::wstring value(text, SysStringLen(text));
    SysFreeString(text);
    return value;
}

}  // namespace battues::testing
