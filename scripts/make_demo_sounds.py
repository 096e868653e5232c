#!/usr/bin/env python3
"""Writes the demo game's small sounds: demo/sound/tune.mid (a short looping tune for the MIDI player),
demo/sound/chime.wav (a sound effect) and demo/voice/001.wav (a voice-like chirp for the voice channel).

Run from the repository root: python3 scripts/make_demo_sounds.py
"""
import math
import os
import struct


def wav(path, samples, rate):
    """16-bit mono PCM WAV from samples in -1.0 .. 1.0."""
    data = b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples)
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(data), b"WAVE", b"fmt ", 16, 1, 1, rate,
                         rate * 2, 2, 16, b"data", len(data))
    with open(path, "wb") as f:
        f.write(header + data)


def chime(rate):
    # Two bell-like partials with an exponential decay.
    n = int(rate * 0.6)
    return [0.5 * math.exp(-6 * i / rate) * (math.sin(2 * math.pi * 880 * i / rate) +
                                             0.5 * math.sin(2 * math.pi * 1320 * i / rate)) / 1.5
            for i in range(n)]


def voice(rate):
    # A vowel-like buzz gliding in pitch, with a soft start and end: three syllables.
    out = []
    for syllable, base in enumerate((220, 260, 200)):
        n = int(rate * 0.25)
        for i in range(n):
            t = i / rate
            env = math.sin(math.pi * i / n)
            f0 = base * (1 + 0.1 * math.sin(2 * math.pi * 3 * t))
            s = sum(math.sin(2 * math.pi * f0 * k * t) / k for k in (1, 2, 3, 5))
            out.append(0.35 * env * s)
        out += [0.0] * int(rate * 0.05)
    return out


def vlq(n):
    b = [n & 0x7F]
    n >>= 7
    while n:
        b.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(b))


def tune():
    """Format-0 MIDI: a four-bar arpeggio over a bass line, 480 ticks per beat, 100 beats a minute."""
    events = []  # (tick, bytes)
    tempo = 600000
    events.append((0, b"\xff\x51\x03" + tempo.to_bytes(3, "big")))
    events.append((0, b"\xc0\x0b"))  # channel 1: vibraphone
    events.append((0, b"\xc1\x20"))  # channel 2: acoustic bass
    chords = [(60, 64, 67, 72), (57, 60, 64, 69), (53, 57, 60, 65), (55, 59, 62, 67)]
    for bar, chord in enumerate(chords):
        start = bar * 4 * 480
        events.append((start, bytes((0x91, chord[0] - 24, 90))))
        events.append((start + 4 * 480 - 10, bytes((0x81, chord[0] - 24, 64))))
        for step in range(8):
            note = chord[(step if step < 4 else 7 - step) % 4]
            t = start + step * 240
            events.append((t, bytes((0x90, note, 80))))
            events.append((t + 220, bytes((0x80, note, 64))))
    events.sort(key=lambda e: e[0])
    track = b""
    last = 0
    for tick, data in events:
        track += vlq(tick - last) + data
        last = tick
    track += vlq(4 * 4 * 480 - last) + b"\xff\x2f\x00"
    return b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480) + b"MTrk" + struct.pack(">I", len(track)) + track


def main():
    os.makedirs("demo/sound", exist_ok=True)
    os.makedirs("demo/voice", exist_ok=True)
    rate = 22050
    wav("demo/sound/chime.wav", chime(rate), rate)
    wav("demo/voice/001.wav", voice(rate), rate)
    with open("demo/sound/tune.mid", "wb") as f:
        f.write(tune())


if __name__ == "__main__":
    main()
