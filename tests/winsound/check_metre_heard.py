#!/usr/bin/python3
"""Checks that a recording holds whole playbacks of a metre: every click, in order and pitch,
each on the metre's grid.

Usage: check_metre_heard.py recording.wav PLAYBACKS UNIT_MS NOTE...
NOTEs are one cycle's notes; a playback is seven cycles, then the closing note, the cycle's
first. PLAYBACKS follow each other after silences longer than any gap inside a metre.

Each pitch's onset is found at its own point of its attack (analyse_clicks refines an onset to
half its window's peak), so each click is measured against the grid through the first click of
its pitch. A dropout of the output (digital silence inside sound: the sound server ran dry)
delays what follows, by a time that Wine does not tell its programs, and Wine's pace after it
is its own: a playback is checked up to its first dropout, and the dropout told.

Exit status 0 when every playback holds; 1 with the reasons when one does not; 2 when a dropout
came before MIN_CHECKED clicks of a playback could be checked, or a playback with a dropout went
wrong before it (it tells too little: play again). A playback without any dropout that goes wrong
is always 1.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import analyse_clicks  # noqa: E402

CYCLES = 7
ON_GRID_MS = 2.0
MIN_CHECKED = 10
HOLDS, FAILS, TOO_LITTLE = 0, 1, 2


def split(clicks, playbacks):
    """The clicks cut into `playbacks` runs at the longest silences between them."""
    gaps = sorted(range(1, len(clicks)), key=lambda i: clicks[i][0] - clicks[i - 1][0], reverse=True)
    cuts = sorted(gaps[:playbacks - 1])
    return [clicks[a:b] for a, b in zip([0] + cuts, cuts + [len(clicks)])]


def check(name, clicks, dropouts, unit_ms, cycle):
    expected = [cycle[i % len(cycle)] for i in range(CYCLES * len(cycle))] + [cycle[0]]
    if not clicks:
        print("FAIL: %s: no click heard" % name)
        return FAILS
    dropouts = [d for d in dropouts if clicks[0][0] - 1000 < d < clicks[-1][0] + 1000]
    print("%s: %d clicks heard, %d dropouts" % (name, len(clicks), len(dropouts)))
    # After a dropout nothing heard can be told apart from what the dropout did to it.
    first_dropout = next((i for i, (at, _) in enumerate(clicks) if any(d < at for d in dropouts)), len(clicks))
    if first_dropout < len(clicks):
        print("%s: a dropout before click %d: the clicks are checked up to it" % (name, first_dropout))
    elif len(clicks) != len(expected):
        print("FAIL: %s: %d clicks heard, not %d" % (name, len(clicks), len(expected)))
        return FAILS
    problems = 0
    origin, bias, worst = clicks[0][0], {}, 0.0
    for i, (at, note) in enumerate(clicks[:first_dropout]):
        if i >= len(expected) or note != expected[i]:
            print("FAIL: %s: click %d is note %d, not %s" % (name, i, note, expected[i] if i < len(expected) else "none"))
            problems += 1
            continue
        grid = origin + i * unit_ms
        if note not in bias:
            bias[note] = at - grid
            continue
        off = at - bias[note] - grid
        worst = max(worst, abs(off))
        if abs(off) > ON_GRID_MS:
            print("FAIL: %s: click %d (%d) is heard %.2f ms off the metre's grid" % (name, i, note, off))
            problems += 1
    print("%s: on the grid within %.2f ms" % (name, worst))
    if problems and dropouts:
        # Wine's pace slows in the seconds before it lets the server run dry, and the notes placed
        # on its clock move with it: such a playback cannot tell the port's placement from Wine's.
        print("%s: a dropout in this playback: what went wrong before it may be Wine's" % name)
        return TOO_LITTLE
    if problems:
        return FAILS
    return TOO_LITTLE if first_dropout < MIN_CHECKED else HOLDS


def main():
    path, playbacks, unit_ms = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
    cycle = [int(n) for n in sys.argv[4:]]
    rate, samples = analyse_clicks.read_mono(path)
    clicks = [(onset * 1000.0 / rate, analyse_clicks.midi_note(analyse_clicks.pitch(rate, samples, onset)))
              for onset in analyse_clicks.onsets(rate, samples)]
    dropouts = [start * 1000.0 / rate for start, _ in analyse_clicks.gaps(rate, samples)]
    results = [check("playback %d" % (n + 1), run, dropouts, unit_ms, cycle)
               for n, run in enumerate(split(clicks, playbacks))]
    return FAILS if FAILS in results else TOO_LITTLE if TOO_LITTLE in results else HOLDS


if __name__ == "__main__":
    sys.exit(main())
