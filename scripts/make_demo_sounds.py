#!/usr/bin/env python3
"""Writes the demo game's sounds, all synthesised: demo/sound/tune.mid (the title tune) and night.mid (a
slow waltz for the walk) for the MIDI player; demo/sound/theme.ogg (the closing music, encoded with
ffmpeg); the effects chime.wav, step.wav (steps in snow), door.wav (a creaking door) and rumble.wav
(the dome turning); wind.wav, an ambience that loops without a seam; and voice-like murmurs for the
voiced lines in demo/voice/ (001.wav, h01.wav ... for Hana, k01.wav ... for the keeper).

Run from the repository root: python3 scripts/make_demo_sounds.py
"""
import math
import os
import random
import struct
import subprocess
import tempfile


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


def voice(rate, bases=(220, 260, 200)):
    # A vowel-like buzz gliding in pitch, with a soft start and end: one syllable per base pitch.
    out = []
    for syllable, base in enumerate(bases):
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


def noise_filtered(n, rnd, smooth):
    """Brown-ish noise: white noise through a one-pole low-pass (smooth near 1 keeps only low sounds)."""
    out, y = [], 0.0
    for _ in range(n):
        y = smooth * y + (1 - smooth) * rnd.uniform(-1, 1)
        out.append(y)
    peak = max(abs(v) for v in out) or 1.0
    return [v / peak for v in out]


def wind(rate):
    # Four seconds of low noise whose loudness swells like gusts; the last half second is faded into the
    # first so that the loop has no click.
    rnd = random.Random(1)
    n, fade = rate * 4, rate // 2
    base = noise_filtered(n + fade, rnd, 0.985)
    out = [0.45 * v * (0.6 + 0.4 * math.sin(2 * math.pi * i / n * 2) ** 2) for i, v in enumerate(base)]
    for i in range(fade):
        t = i / fade
        out[i] = out[i] * t + out[n + i] * (1 - t)
    return out[:n]


def steps(rate):
    # Four crunches: short bursts of bright noise with a quick decay.
    rnd = random.Random(2)
    out = []
    for k in range(4):
        n = int(rate * 0.32)
        out += [0.5 * rnd.uniform(-1, 1) * math.exp(-18 * i / rate) * min(1.0, i / 60) for i in range(n)]
    return out


def door(rate):
    # A creak: a rough low tone that slides up and down, then a soft knock.
    out = []
    n = int(rate * 0.9)
    phase = 0.0
    for i in range(n):
        t = i / n
        phase += 2 * math.pi * (90 + 60 * math.sin(math.pi * t * 3)) / rate
        s = math.copysign(abs(math.sin(phase)) ** 0.3, math.sin(phase))
        out.append(0.3 * s * math.sin(math.pi * t))
    out += [0.6 * math.sin(2 * math.pi * 70 * i / rate) * math.exp(-25 * i / rate) for i in range(rate // 3)]
    return out


def rumble(rate):
    rnd = random.Random(3)
    n = int(rate * 1.6)
    base = noise_filtered(n, rnd, 0.995)
    return [0.7 * v * math.sin(math.pi * i / n) for i, v in enumerate(base)]


def theme(rate):
    """Twenty-four seconds of the closing music: warm chords of sine partials with a slow swell, and a
    bell-like melody over them."""
    beat = 0.75
    chords = [(57, 60, 64), (53, 57, 60), (48, 52, 55), (55, 59, 62)] * 2
    melody = [76, 74, 72, 71, 72, 74, 72, None, 69, 71, 72, 74, 76, 79, 76, None,
              77, 76, 74, 72, 74, 72, 71, None, 69, 71, 72, 71, 69, None, 69, None]
    n = int(rate * beat * 4 * len(chords))
    out = [0.0] * n
    hz = lambda m: 440.0 * 2 ** ((m - 69) / 12)
    for k, chord in enumerate(chords):
        start, length = int(k * 4 * beat * rate), int(4 * beat * rate)
        for note in chord:
            f = hz(note)
            for i in range(length):
                env = math.sin(math.pi * i / length) ** 0.7
                out[start + i] += 0.07 * env * (math.sin(2 * math.pi * f * i / rate) +
                                                0.3 * math.sin(2 * math.pi * 2 * f * i / rate))
    for k, note in enumerate(melody):
        if note is None:
            continue
        start, f = int(k * beat * rate), hz(note)
        for i in range(min(int(rate * 1.4), n - start)):
            env = math.exp(-3.2 * i / rate)
            out[start + i] += 0.16 * env * (math.sin(2 * math.pi * f * i / rate) +
                                            0.4 * math.sin(2 * math.pi * 3 * f * i / rate) * math.exp(-6 * i / rate))
    return out


def waltz():
    """Format-0 MIDI: a slow waltz in three, piano and strings, eight bars that loop."""
    events = [(0, b"\xff\x51\x03" + (857142).to_bytes(3, "big")), (0, b"\xc0\x00"), (0, b"\xc1\x30")]
    bars = [(50, (62, 66, 69), 74), (45, (61, 64, 69), 73), (47, (62, 66, 71), 71), (43, (62, 67, 71), 67),
            (50, (62, 66, 69), 69), (45, (61, 64, 67), 76), (43, (59, 62, 67), 74), (45, (61, 64, 69), 73)]
    for k, (bass, chord, top) in enumerate(bars):
        start = k * 3 * 480
        events.append((start, bytes((0x91, bass, 70))))
        events.append((start + 3 * 480 - 10, bytes((0x81, bass, 64))))
        for beat in (1, 2):
            for note in chord:
                events.append((start + beat * 480, bytes((0x90, note, 50))))
                events.append((start + beat * 480 + 400, bytes((0x80, note, 64))))
        events.append((start, bytes((0x90, top, 84))))
        events.append((start + 2 * 480, bytes((0x80, top, 64))))
    events.sort(key=lambda e: e[0])
    track, last = b"", 0
    for tick, data in events:
        track += vlq(tick - last) + data
        last = tick
    track += vlq(8 * 3 * 480 - last) + b"\xff\x2f\x00"
    return b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480) + b"MTrk" + struct.pack(">I", len(track)) + track


def main():
    os.makedirs("demo/sound", exist_ok=True)
    os.makedirs("demo/voice", exist_ok=True)
    rate = 22050
    wav("demo/sound/chime.wav", chime(rate), rate)
    wav("demo/sound/wind.wav", wind(rate), rate)
    wav("demo/sound/step.wav", steps(rate), rate)
    wav("demo/sound/door.wav", door(rate), rate)
    wav("demo/sound/rumble.wav", rumble(rate), rate)
    wav("demo/voice/001.wav", voice(rate), rate)
    # Hana speaks higher than the keeper; each voiced line gets its own murmur.
    for name, bases in (("h01", (330, 390, 350)), ("h02", (360, 300, 420, 380)), ("h03", (400, 340)),
                        ("k01", (140, 120, 150)), ("k02", (130, 160, 120, 110))):
        wav("demo/voice/%s.wav" % name, voice(rate, bases), rate)
    with open("demo/sound/tune.mid", "wb") as f:
        f.write(tune())
    with open("demo/sound/night.mid", "wb") as f:
        f.write(waltz())
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "theme.wav")
        wav(source, theme(rate), rate)
        subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", source, "-c:a", "libvorbis",
                        "-q:a", "2", "demo/sound/theme.ogg"], check=True)


if __name__ == "__main__":
    main()
