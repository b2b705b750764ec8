/* The Windows program's resource numbers, shared by battues.rc and the code that loads them
   (a resource script understands only macros). */
#pragma once

#define BATTUES_ICON 1
#define BATTUES_BOARD_BITMAP 101
#define BATTUES_QUESTION_BITMAP 102
#define BATTUES_STOP_BITMAP 103
#define BATTUES_SPEAKER_BITMAP 104
#define BATTUES_QUIT_BITMAP 105
