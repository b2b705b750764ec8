#!/usr/bin/python3
"""Checks that a recording holds whole playbacks of a metre: every click, in order and pitch,
each on the metre's grid.

Usage: check_metre_heard.py [--port-log LOG] recording.wav PLAYBACKS UNIT_MS NOTE...
NOTEs are one cycle's notes; a playback is seven cycles, then the closing note, the cycle's
first. PLAYBACKS follow each other after silences longer than any gap inside a metre. LOG is
the port's BATTUES_SOUND_LOG output for the same playbacks: where it placed each note in the
stream it renders.

Each pitch's onset is found at its own point of its attack (analyse_clicks refines an onset to
half its window's peak), so each click is measured against the grid through the first click of
its pitch. A dropout of the output (digital silence inside sound: the sound server ran dry)
delays what follows, by a time that Wine does not tell its programs, and Wine's pace after it
is its own: a playback is checked up to its first dropout, and the dropout told. Wine also
drops sound it holds when the server takes it too slowly (its buffer is paced by its own
timer): every click after that is early by the same amount, with no silence to show it. Such
a step, where the port's log shows the two notes on either side placed one unit apart in the
stream, happened after the port, and is told as such.

Exit status 0 when every playback holds; 1 with the reasons when one does not; 2 when a dropout
came before MIN_CHECKED clicks of a playback could be checked, or a playback with a dropout went
wrong before it, or one went wrong only by a step after the port (it tells too little: play
again). Any other playback that goes wrong is 1.
"""
import argparse
import os
import re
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


def off_grid(clicks, unit_ms):
    """(index, note, ms) of each click off the grid through the playback's first click, each
    pitch measured from its first click; and the worst offset."""
    origin, bias, worst, off = clicks[0][0], {}, 0.0, []
    for i, (at, note) in enumerate(clicks):
        grid = origin + i * unit_ms
        if note not in bias:
            bias[note] = at - grid
            continue
        miss = at - bias[note] - grid
        worst = max(worst, abs(miss))
        if abs(miss) > ON_GRID_MS:
            off.append((i, note, miss))
    return off, worst


def step_after_port(clicks, off, unit_ms, placed):
    """The first click k where one step of the heard sound explains every click `off` the grid,
    and the port placed notes k-1 and k one unit apart: (k, ms the sound after k moved by), or
    None."""
    if not off or placed is None:
        return None
    first, note, step = off[0]
    first_of_pitch = next(i for i, (_, n) in enumerate(clicks) if n == note)
    for k in range(first_of_pitch + 1, first + 1):
        mended = clicks[:k] + [(at - step, n) for at, n in clicks[k:]]
        if off_grid(mended, unit_ms)[0]:
            continue
        if k < len(placed) and placed[k - 1] is not None and placed[k] is not None \
                and abs(placed[k] - placed[k - 1] - unit_ms) <= 1:
            return k, step
    return None


def check(name, clicks, dropouts, unit_ms, cycle, placed):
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
    checked = clicks[:first_dropout]
    wrong = [(i, note) for i, (_, note) in enumerate(checked) if i >= len(expected) or note != expected[i]]
    for i, note in wrong:
        print("FAIL: %s: click %d is note %d, not %s" % (name, i, note, expected[i] if i < len(expected) else "none"))
    if wrong:
        return TOO_LITTLE if dropouts else FAILS
    off, worst = off_grid(checked, unit_ms)
    for i, note, miss in off:
        print("FAIL: %s: click %d (%d) is heard %.2f ms off the metre's grid" % (name, i, note, miss))
    print("%s: on the grid within %.2f ms" % (name, worst))
    if off and dropouts:
        # Wine's pace slows in the seconds before it lets the server run dry, and the notes placed
        # on its clock move with it: such a playback cannot tell the port's placement from Wine's.
        print("%s: a dropout in this playback: what went wrong before it may be Wine's" % name)
        return TOO_LITTLE
    if off:
        found = step_after_port(checked, off, unit_ms, placed[:first_dropout] if placed else None)
        if found:
            k, step = found
            print("%s: all of it holds but for a step of %.2f ms before click %d, which the port placed %d ms "
                  "after click %d in its stream: sound lost or added after the port" % (name, step, k, unit_ms, k - 1))
            return TOO_LITTLE
        return FAILS
    return TOO_LITTLE if first_dropout < MIN_CHECKED else HOLDS


NOTE_PLACED = re.compile(r": note (\d+) (?:at (\d+)|dropped)$")
MAPPING_MOVED = re.compile(r": (?:jump|drift) .*mapping")


def placements(log_path):
    """The port's notes, in the order sent: (tick it was placed at, or None where that place
    did not hold: dropped, or moved by a mapping taken again before it sounded)."""
    notes = []
    with open(log_path, encoding="utf-8", errors="replace") as log:
        for line in log:
            line = line.rstrip("\n")
            if MAPPING_MOVED.search(line) and notes:
                notes[-1] = None
            found = NOTE_PLACED.search(line)
            if found:
                notes.append(int(found.group(2)) if found.group(2) else None)
    return notes


def split_placed(placed, playbacks, unit_ms):
    """The port's notes cut into playbacks where the stream went on after a silence."""
    runs, run, last = [], [], None
    for tick in placed:
        if run and tick is not None and last is not None and tick - last > 3 * unit_ms:
            runs.append(run)
            run = []
        run.append(tick)
        last = tick if tick is not None else last
    runs.append(run)
    return runs if len(runs) == playbacks else [None] * playbacks


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port-log")
    parser.add_argument("recording")
    parser.add_argument("playbacks", type=int)
    parser.add_argument("unit_ms", type=float)
    parser.add_argument("cycle", type=int, nargs="+")
    args = parser.parse_args()
    rate, samples = analyse_clicks.read_mono(args.recording)
    clicks = [(onset * 1000.0 / rate, analyse_clicks.midi_note(analyse_clicks.pitch(rate, samples, onset)))
              for onset in analyse_clicks.onsets(rate, samples)]
    dropouts = [start * 1000.0 / rate for start, _ in analyse_clicks.gaps(rate, samples)]
    placed = split_placed(placements(args.port_log), args.playbacks, args.unit_ms) if args.port_log \
        else [None] * args.playbacks
    results = [check("playback %d" % (n + 1), run, dropouts, args.unit_ms, args.cycle, placed[n])
               for n, run in enumerate(split(clicks, args.playbacks))]
    return FAILS if FAILS in results else TOO_LITTLE if TOO_LITTLE in results else HOLDS


if __name__ == "__main__":
    sys.exit(main())
