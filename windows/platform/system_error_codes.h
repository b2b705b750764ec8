#pragma once
// Win32 error codes that MinGW-w64's headers lack.

#include <windows.h>

namespace battues::win32 {

// ERROR_DIRECTORY_NOT_SUPPORTED: "an operation is not supported on a directory".
constexpr DWORD error_directory_not_supported = 336;

}  // namespace battues::win32
