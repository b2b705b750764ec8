#include "windows/window/program_pictures.h"

#include "windows/resource_ids.h"

namespace battues::win32 {

namespace {

Picture loadPicture(HINSTANCE module, int id) {
    Picture picture;
    // A DIB section keeps the bitmap's own colours and its alpha bytes.
    picture.bitmap.reset(static_cast<HBITMAP>(
        LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    BITMAP info{};
    if (picture.bitmap && GetObjectW(picture.bitmap.get(), sizeof info, &info) != 0) {
        picture.width = info.bmWidth;
        picture.height = info.bmHeight;
    }
    return picture;
}

}  // namespace

ProgramPictures loadProgramPictures(HINSTANCE module) {
    ProgramPictures pictures;
    pictures.board = loadPicture(module, BATTUES_BOARD_BITMAP);
    pictures.question = loadPicture(module, BATTUES_QUESTION_BITMAP);
    pictures.stop = loadPicture(module, BATTUES_STOP_BITMAP);
    pictures.speaker = loadPicture(module, BATTUES_SPEAKER_BITMAP);
    pictures.quit = loadPicture(module, BATTUES_QUIT_BITMAP);
    return pictures;
}

HICON loadProgramIcon(HINSTANCE module, int metric_width) {
    const int side = GetSystemMetrics(metric_width);
    return static_cast<HICON>(
        LoadImageW(module, MAKEINTRESOURCEW(BATTUES_ICON), IMAGE_ICON, side, side, LR_SHARED));
}

void drawGlyph(HDC dc, const Picture& picture, int source_x, int width, int height, int x, int y) {
    if (!picture.bitmap) return;
    const MemoryDc source(dc, picture.bitmap.get());
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(dc, x, y, width, height, source.get(), source_x, 0, width, height, blend);
}

}  // namespace battues::win32
