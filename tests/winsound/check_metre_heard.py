#!/usr/bin/python3
"""Checks that a recording holds one whole playback of a metre: every click, in order and pitch,
each on the metre's grid.

Usage: check_metre_heard.py recording.wav UNIT_MS NOTE...
NOTEs are one cycle's notes; seven cycles are played, then the closing note, the cycle's first.

Each pitch's onset is found at its own point of its attack (analyse_clicks refines an onset to
half its window's peak), so each click is measured against the grid through the first click of
its pitch. A dropout of the output (digital silence inside sound: the sound server ran dry)
delays what follows, by a time that Wine does not tell its programs, and Wine's pace after it
is its own: the grid is checked up to the first dropout, and the dropout told.

Exit status 0 when the playback holds; 1 with the reasons when it does not; 2 when a dropout
came before MIN_CHECKED clicks could be checked (the playback tells too little: play it again).
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import analyse_clicks  # noqa: E402

CYCLES = 7
ON_GRID_MS = 2.0
MIN_CHECKED = 10
TOO_LITTLE = 2


def main():
    path, unit_ms, cycle = sys.argv[1], float(sys.argv[2]), [int(n) for n in sys.argv[3:]]
    rate, samples = analyse_clicks.read_mono(path)
    clicks = [(onset * 1000.0 / rate, analyse_clicks.midi_note(analyse_clicks.pitch(rate, samples, onset)))
              for onset in analyse_clicks.onsets(rate, samples)]
    dropouts = [start * 1000.0 / rate for start, _ in analyse_clicks.gaps(rate, samples)]
    expected = [cycle[i % len(cycle)] for i in range(CYCLES * len(cycle))] + [cycle[0]]
    print("heard %d clicks, %d dropouts" % (len(clicks), len(dropouts)))
    if not clicks:
        print("FAIL: no click heard")
        return 1
    # After a dropout nothing heard can be told apart from what the dropout did to it.
    first_dropout = next((i for i, (at, _) in enumerate(clicks) if any(d < at for d in dropouts)), len(clicks))
    if first_dropout < len(clicks):
        print("a dropout before click %d: the clicks are checked up to it" % first_dropout)
    elif len(clicks) != len(expected):
        print("FAIL: %d clicks heard, not %d" % (len(clicks), len(expected)))
        return 1
    problems = 0
    origin, bias, worst = clicks[0][0], {}, 0.0
    for i, (at, note) in enumerate(clicks[:first_dropout]):
        if i >= len(expected) or note != expected[i]:
            print("FAIL: click %d is note %d, not %s" % (i, note, expected[i] if i < len(expected) else "none"))
            problems += 1
            continue
        grid = origin + i * unit_ms
        if note not in bias:
            bias[note] = at - grid
            continue
        off = at - bias[note] - grid
        worst = max(worst, abs(off))
        if abs(off) > ON_GRID_MS:
            print("FAIL: click %d (%d) is heard %.2f ms off the metre's grid" % (i, note, off))
            problems += 1
    print("on the grid within %.2f ms" % worst)
    if problems:
        return 1
    return TOO_LITTLE if first_dropout < MIN_CHECKED else 0


if __name__ == "__main__":
    sys.exit(main())
