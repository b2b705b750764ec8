#pragma once
// Owners of GDI objects and device contexts, released when they go out of scope.

#include <windows.h>

#include <memory>
#include <type_traits>

namespace battues::win32 {

struct GdiObjectDeleter {
    void operator()(HGDIOBJ object) const {
        if (object != nullptr) DeleteObject(object);
    }
};

// A font, bitmap, brush or pen of ours.
template <typename Handle>
using GdiObject = std::unique_ptr<std::remove_pointer_t<Handle>, GdiObjectDeleter>;

using FontHandle = GdiObject<HFONT>;
using BitmapHandle = GdiObject<HBITMAP>;
using BrushHandle = GdiObject<HBRUSH>;

// A memory device context compatible with `target`, with `bitmap` selected into it until it
// goes out of scope.
class MemoryDc {
public:
    MemoryDc(HDC target, HBITMAP bitmap)
        : dc_(CreateCompatibleDC(target)), previous_(SelectObject(dc_, bitmap)) {}
    ~MemoryDc() {
        SelectObject(dc_, previous_);
        DeleteDC(dc_);
    }
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;
    HDC get() const { return dc_; }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

// Paints into an off-screen bitmap the size of `area` and copies it to `target` at the end,
// so that a control's parts never show half drawn.
class BufferedPaint {
public:
    BufferedPaint(HDC target, const RECT& area)
        : target_(target),
          area_(area),
          bitmap_(CreateCompatibleBitmap(target, area.right - area.left, area.bottom - area.top)),
          memory_(target, bitmap_.get()) {
        SetWindowOrgEx(memory_.get(), area.left, area.top, nullptr);
    }
    ~BufferedPaint() {
        BitBlt(target_, area_.left, area_.top, area_.right - area_.left, area_.bottom - area_.top,
               memory_.get(), area_.left, area_.top, SRCCOPY);
    }
    BufferedPaint(const BufferedPaint&) = delete;
    BufferedPaint& operator=(const BufferedPaint&) = delete;
    HDC dc() const { return memory_.get(); }

private:
    HDC target_;
    RECT area_;
    BitmapHandle bitmap_;
    MemoryDc memory_;
};

// Lays `colour` over `area` at `alpha` (of 255): what shows through is veiled.
inline void veilArea(HDC dc, const RECT& area, COLORREF colour, BYTE alpha) {
    const BitmapHandle one_pixel(CreateCompatibleBitmap(dc, 1, 1));
    const MemoryDc source(dc, one_pixel.get());
    SetPixelV(source.get(), 0, 0, colour);
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha, 0};
    AlphaBlend(dc, area.left, area.top, area.right - area.left, area.bottom - area.top,
               source.get(), 0, 0, 1, 1, blend);
}

}  // namespace battues::win32
