#!/usr/bin/python3
"""Finds the clicks in a recording and names their pitch.

Usage: analyse_clicks.py recording.wav [start_s end_s]
       analyse_clicks.py --gaps recording.wav
Prints one line per click: its onset in seconds and the MIDI note nearest to its pitch.
A click is a rise of the short-time energy well above the energy just before it.
With --gaps: one line per stretch of digital silence of 1 ms or more inside sound (what a
dropout leaves), for a test's post-mortem when a click it expected is missing.
"""
import math
import struct
import sys
import wave

WINDOW_S = 0.005        # energy window
FLOOR = 0.01            # absolute amplitude floor of a click (-40 dBFS)
RISE = 6.0              # energy rise over the preceding 30 ms that marks an onset
REFRACTORY_S = 0.150    # no two clicks closer than this (the closest are 300 ms apart)
PITCH_FROM_S = 0.005    # the part of a click analysed for its pitch: from this far after its onset,
PITCH_SPAN_S = 0.035    # this long


def read_mono(path):
    with wave.open(path, "rb") as w:
        rate, channels, width = w.getframerate(), w.getnchannels(), w.getsampwidth()
        raw = w.readframes(w.getnframes())
    assert width == 2, "16-bit recordings only"
    count = len(raw) // (2 * channels)
    values = struct.unpack("<%dh" % (count * channels), raw[: count * channels * 2])
    mono = [sum(values[i * channels:(i + 1) * channels]) / (channels * 32768.0) for i in range(count)]
    return rate, mono


def onsets(rate, samples):
    window = max(1, int(rate * WINDOW_S))
    energies = []
    for start in range(0, len(samples) - window, window):
        chunk = samples[start:start + window]
        energies.append(math.sqrt(sum(v * v for v in chunk) / window))
    found, last = [], -1e9
    history = int(0.030 / WINDOW_S)
    for i, e in enumerate(energies):
        # The window just before may already hold the first milliseconds of this click's
        # attack (the windows fall anywhere on it): the rise is measured against the 30 ms
        # before that one.
        before = energies[max(0, i - 1 - history):max(0, i - 1)] or [0.0]
        if e > FLOOR and e > RISE * (max(before) + 1e-6) and (i * WINDOW_S - last) > REFRACTORY_S:
            # Refine to the first sample above half the window's peak.
            start = i * window
            peak = max(abs(v) for v in samples[start:start + window])
            offset = next(k for k in range(window) if abs(samples[start + k]) >= peak / 2)
            found.append(start + offset)
            last = i * WINDOW_S
    return found


def pitch(rate, samples, onset):
    span = samples[onset + int(PITCH_FROM_S * rate): onset + int((PITCH_FROM_S + PITCH_SPAN_S) * rate)]
    lo, hi = int(rate / 1400), int(rate / 200)
    def corr(lag):
        a, b = span[:-lag], span[lag:]
        num = sum(x * y for x, y in zip(a, b))
        den = math.sqrt(sum(x * x for x in a) * sum(y * y for y in b)) or 1.0
        return num / den
    scores = {lag: corr(lag) for lag in range(lo, hi)}
    best = max(scores, key=scores.get)
    while best // 2 >= lo and scores.get(best // 2, corr(best // 2)) > 0.9 * scores[best]:
        best //= 2
    return rate / best


def midi_note(frequency):
    return round(69 + 12 * math.log2(frequency / 440.0))


GAP_S = 0.001           # digital silence this long inside sound is a dropout
SOUNDING_S = 0.020      # "inside sound": the signal was above the floor this recently


def gaps(rate, samples):
    found, run_start, last_loud = [], None, -10**9
    for i, v in enumerate(samples):
        if v == 0.0:
            if run_start is None:
                run_start = i
            continue
        if run_start is not None:
            if i - run_start >= GAP_S * rate and run_start - last_loud <= SOUNDING_S * rate:
                found.append((run_start, i - run_start))
            run_start = None
        if abs(v) >= FLOOR:
            last_loud = i
    return found


def main():
    if sys.argv[1] == "--gaps":
        rate, samples = read_mono(sys.argv[2])
        for start, length in gaps(rate, samples):
            print("gap at %.4f s, %.1f ms" % (start / rate, 1000.0 * length / rate))
        return
    rate, samples = read_mono(sys.argv[1])
    start = float(sys.argv[2]) if len(sys.argv) > 2 else 0.0
    end = float(sys.argv[3]) if len(sys.argv) > 3 else len(samples) / rate
    # A click the recording's end cuts inside the part analysed for its pitch cannot be told.
    told_before = len(samples) - int((PITCH_FROM_S + PITCH_SPAN_S) * rate)
    for onset in onsets(rate, samples):
        t = onset / rate
        if start <= t <= end and onset <= told_before:
            print("%.4f %d" % (t, midi_note(pitch(rate, samples, onset))))


if __name__ == "__main__":
    main()
