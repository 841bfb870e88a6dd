#!/usr/bin/env python3
"""Writes the drum player's kit, its grooves and their test fixtures.

- assets/drum/kit/: the 13 WAV files of the default kit (synthesised hits, 44.1 kHz, 16 bit; "Ride.wav"
  is stereo, the others mono) and "sounds.json" describing the same kit with the same notes.
- assets/drum/grooves/: standard MIDI files of our own, 480 ticks per quarter note, two bars of 4/4
  at 120 bpm on MIDI channel 10: straight eighths, a shuffle and sixteenths.
- tests/drum/fixtures/: MIDI files for the reader's edge cases (two tracks with two events on one
  tick, an SMPTE time format, an empty file, a file that is not MIDI).
- tests/fuzz/corpus/fuzz_drum_midi/ and fuzz_drum_kit_json/: seed inputs of the fuzz targets.

Every sound is made here from sines, noise and simple filters; the noise comes from a fixed linear
congruential generator, so the output is deterministic. Run from anywhere:
    python3 tools/gen_drum_kit.py
and commit the output together with any change to this script.
"""
import json
import math
import os
import struct
import wave

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
KIT_DIR = os.path.join(ROOT, "assets", "drum", "kit")
GROOVE_DIR = os.path.join(ROOT, "assets", "drum", "grooves")
FIXTURE_DIR = os.path.join(ROOT, "tests", "drum", "fixtures")
MIDI_CORPUS = os.path.join(ROOT, "tests", "fuzz", "corpus", "fuzz_drum_midi")
JSON_CORPUS = os.path.join(ROOT, "tests", "fuzz", "corpus", "fuzz_drum_kit_json")

RATE = 44100
TWO_PI = 2.0 * math.pi


# ---------------------------------------------------------------------------------------------
# Signal helpers (lists of floats)

class Noise:
    """White noise in [-1, 1) from a 32-bit linear congruential generator."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (1664525 * self.state + 1013904223) & 0xFFFFFFFF
        return self.state / 2147483648.0 - 1.0

    def block(self, n):
        return [self.next() for _ in range(n)]


def samples(seconds):
    return int(round(seconds * RATE))


def decay(n, tau, hold=0.0):
    """Exponential decay with time constant tau seconds, after `hold` seconds at full level."""
    out = []
    for i in range(n):
        t = i / RATE - hold
        out.append(1.0 if t <= 0 else math.exp(-t / tau))
    return out


def sweep(n, f_start, f_end, tau):
    """A sine whose frequency falls exponentially from f_start to f_end (time constant tau)."""
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        f = f_end + (f_start - f_end) * math.exp(-t / tau)
        out.append(math.sin(phase))
        phase += TWO_PI * f / RATE
    return out


def tone(n, freq, phase=0.0):
    return [math.sin(phase + TWO_PI * freq * i / RATE) for i in range(n)]


def square(n, freq):
    return [1.0 if math.sin(TWO_PI * freq * i / RATE) >= 0 else -1.0 for i in range(n)]


def mul(a, b):
    return [x * y for x, y in zip(a, b)]


def mix(*parts):
    """Sum of (gain, signal) pairs."""
    n = max(len(s) for _, s in parts)
    out = [0.0] * n
    for g, s in parts:
        for i, x in enumerate(s):
            out[i] += g * x
    return out


def highpass(x, cutoff):
    """One-pole high-pass."""
    rc = 1.0 / (TWO_PI * cutoff)
    a = rc / (rc + 1.0 / RATE)
    out, prev_x, prev_y = [], 0.0, 0.0
    for v in x:
        y = a * (prev_y + v - prev_x)
        out.append(y)
        prev_x, prev_y = v, y
    return out


def bandpass(x, centre, q):
    """Biquad band-pass with 0 dB peak gain."""
    w = TWO_PI * centre / RATE
    alpha = math.sin(w) / (2.0 * q)
    b0, b2 = alpha, -alpha
    a0, a1, a2 = 1.0 + alpha, -2.0 * math.cos(w), 1.0 - alpha
    b0, b2, a1, a2 = b0 / a0, b2 / a0, a1 / a0, a2 / a0
    out, x1, x2, y1, y2 = [], 0.0, 0.0, 0.0, 0.0
    for v in x:
        y = b0 * v + b2 * x2 - a1 * y1 - a2 * y2
        out.append(y)
        x2, x1, y2, y1 = x1, v, y1, y
    return out


def fade_out(x, seconds=0.01):
    """A short linear fade so no hit ends in a click."""
    n = min(len(x), samples(seconds))
    out = list(x)
    for i in range(n):
        out[len(x) - n + i] *= (n - 1 - i) / n
    return out


def normalise(channels, peak=0.89):
    top = max(abs(v) for ch in channels for v in ch) or 1.0
    return [[v * peak / top for v in ch] for ch in channels]


# ---------------------------------------------------------------------------------------------
# The hits

def kick_909():
    n = samples(0.45)
    body = mul(sweep(n, 190.0, 48.0, 0.035), decay(n, 0.16, hold=0.02))
    click = mul(highpass(Noise(11).block(n), 2000.0), decay(n, 0.003))
    return [fade_out(mix((1.0, body), (0.3, click)))]


def kick():
    n = samples(0.35)
    body = mul(sweep(n, 130.0, 45.0, 0.03), decay(n, 0.11))
    return [fade_out(body)]


def rim():
    n = samples(0.15)
    env = decay(n, 0.018)
    knock = mix((0.6, tone(n, 1720.0)), (0.5, tone(n, 820.0)))
    burst = mul(highpass(Noise(23).block(n), 3000.0), decay(n, 0.004))
    return [fade_out(mix((1.0, mul(knock, env)), (0.5, burst)))]


def snare_909():
    n = samples(0.3)
    body = mul(mix((0.6, tone(n, 185.0)), (0.4, tone(n, 330.0))), decay(n, 0.06))
    rattle = mul(highpass(Noise(37).block(n), 1500.0), decay(n, 0.11))
    return [fade_out(mix((0.8, body), (1.0, rattle)))]


def clap():
    n = samples(0.3)
    noise = bandpass(Noise(41).block(n), 1200.0, 1.2)
    env = [0.0] * n
    for start in (0.0, 0.011, 0.023):
        s = samples(start)
        for i in range(s, n):
            env[i] = max(env[i], math.exp(-(i - s) / RATE / 0.006))
    tail = decay(n, 0.09, hold=0.03)
    s = samples(0.03)
    for i in range(s, n):
        env[i] = max(env[i], 0.6 * tail[i])
    return [fade_out(mul(noise, env))]


def snare():
    n = samples(0.25)
    body = mul(tone(n, 205.0), decay(n, 0.045))
    rattle = mul(highpass(Noise(53).block(n), 2200.0), decay(n, 0.085))
    return [fade_out(mix((0.7, body), (1.0, rattle)))]


def metal(n, seed):
    """Inharmonic square partials, the usual stand-in for a cymbal's metal."""
    freqs = (205.3, 304.4, 369.6, 522.7, 540.0, 800.0)
    return highpass(mix(*[(1.0 / 6, square(n, f)) for f in freqs]), 6000.0 + seed)


def hh_closed():
    n = samples(0.2)
    noise = highpass(Noise(61).block(n), 7000.0)
    return [fade_out(mul(mix((1.0, noise), (0.5, metal(n, 0))), decay(n, 0.05)))]


def hh_open_909():
    n = samples(0.35)
    noise = highpass(Noise(67).block(n), 6500.0)
    return [fade_out(mul(mix((0.8, noise), (0.8, metal(n, 200))), decay(n, 0.16)))]


def hh_open():
    n = samples(0.4)
    noise = highpass(Noise(71).block(n), 5500.0)
    return [fade_out(mul(mix((1.0, noise), (0.3, metal(n, 400))), decay(n, 0.2)))]


def ride():
    n = samples(0.5)
    env = decay(n, 0.35)
    channels = []
    for side, seed in ((0.0, 79), (0.7, 83)):
        bell = mix(*[(0.25, tone(n, f, side * k)) for k, f in enumerate((2150.0, 3230.0, 4870.0, 5990.0))])
        wash = highpass(Noise(seed).block(n), 4000.0)
        channels.append(fade_out(mul(mix((0.6, bell), (0.5, wash)), env)))
    return channels


def tambourine():
    n = samples(0.3)
    noise = bandpass(highpass(Noise(89).block(n), 5000.0), 9000.0, 2.0)
    env = [0.0] * n
    for start, level in ((0.0, 1.0), (0.035, 0.7), (0.07, 0.45)):
        s = samples(start)
        for i in range(s, n):
            env[i] = max(env[i], level * math.exp(-(i - s) / RATE / 0.05))
    return [fade_out(mul(noise, env))]


def cowbell():
    n = samples(0.3)
    tones = mix((0.5, square(n, 545.0)), (0.5, square(n, 815.0)))
    return [fade_out(mul(bandpass(tones, 700.0, 1.5), decay(n, 0.09, hold=0.01)))]


def cabasa():
    n = samples(0.2)
    noise = highpass(Noise(97).block(n), 6000.0)
    env = [math.sin(math.pi * min(1.0, i / samples(0.02)) / 2) * math.exp(-i / RATE / 0.05) for i in range(n)]
    return [fade_out(mul(noise, env))]


# The default kit: file name, note, synthesiser.
KIT = [
    ("909 Kick.wav", 35, kick_909),
    ("Kick.wav", 36, kick),
    ("Rim.wav", 37, rim),
    ("909 Snare.wav", 38, snare_909),
    ("Clap.wav", 39, clap),
    ("Snare.wav", 40, snare),
    ("HH Closed.wav", 42, hh_closed),
    ("909 HH Open.wav", 44, hh_open_909),
    ("HH Open.wav", 46, hh_open),
    ("Ride.wav", 51, ride),
    ("Tambourine.wav", 54, tambourine),
    ("Cowbell.wav", 56, cowbell),
    ("Cabasa.wav", 69, cabasa),
]


def write_wav(path, channels):
    channels = normalise(channels)
    frames = bytearray()
    for i in range(len(channels[0])):
        for ch in channels:
            v = int(round(ch[i] * 32767.0))
            frames += struct.pack("<h", max(-32768, min(32767, v)))
    with wave.open(path, "wb") as w:
        w.setnchannels(len(channels))
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))


# ---------------------------------------------------------------------------------------------
# Standard MIDI files

PPQ = 480
BAR = 4 * PPQ
CH10_ON, CH10_OFF = 0x99, 0x89


def vlq(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, 0x80 | (value & 0x7F))
        value >>= 7
    return bytes(out)


def track_chunk(events, end=0):
    """events: (tick, bytes), kept in the given order within a tick; the end of track goes at
    `end` or at the last event, whichever is later."""
    events = sorted(events, key=lambda e: e[0])
    body, now = bytearray(), 0
    for tick, data in events:
        body += vlq(tick - now) + data
        now = tick
    body += vlq(max(0, end - now)) + b"\xFF\x2F\x00"
    return b"MTrk" + struct.pack(">I", len(body)) + bytes(body)


def midi_file(tracks, time_format=PPQ, end=0):
    fmt = 0 if len(tracks) == 1 else 1
    head = b"MThd" + struct.pack(">IHHH", 6, fmt, len(tracks), time_format & 0xFFFF)
    return head + b"".join(track_chunk(t, end) for t in tracks)


def tempo_meta(bpm):
    return b"\xFF\x51\x03" + struct.pack(">I", int(round(60000000 / bpm)))[1:]


TIME_SIGNATURE = b"\xFF\x58\x04\x04\x02\x18\x08"


def groove(pattern_of_bar, bars=2):
    pattern = []
    for b in range(bars):
        pattern += [(b * BAR + t, n, v, d) for t, n, v, d in pattern_of_bar]
    events = [(0, tempo_meta(120)), (0, TIME_SIGNATURE)]
    # Within a tick, a note-off comes before a note-on.
    for tick, note, vel, dur in pattern:
        events.append((tick + dur, bytes([CH10_OFF, note, 64])))
    for tick, note, vel, dur in sorted(pattern, key=lambda p: (p[0], p[1])):
        events.append((tick, bytes([CH10_ON, note, vel])))
    # The end of track sits on the last bar line, so a pass lasts exactly `bars` bars.
    return midi_file([events], end=bars * BAR)


def straight_eighths():
    bar = []
    for i in range(8):
        bar.append((i * 240, 42, 96 if i % 2 == 0 else 72, 200))
    bar += [(0, 36, 110, 440), (2 * PPQ, 36, 110, 440), (PPQ, 38, 100, 440), (3 * PPQ, 38, 100, 440)]
    return groove(bar)


def shuffle():
    bar = []
    for beat in range(4):
        bar.append((beat * PPQ, 42, 96, 280))
        bar.append((beat * PPQ + 320, 42, 64, 140))
    bar += [(0, 35, 112, 440), (2 * PPQ + 320, 35, 90, 140), (PPQ, 40, 104, 440), (3 * PPQ, 40, 104, 440)]
    bar += [(3 * PPQ + 320, 46, 80, 140)]
    return groove(bar)


def sixteenths():
    bar = []
    for i in range(16):
        bar.append((i * 120, 42, (100, 60, 80, 60)[i % 4], 100))
    bar += [(0, 36, 116, 440), (PPQ + 360, 36, 90, 120), (2 * PPQ, 36, 112, 440)]
    bar += [(PPQ, 38, 106, 440), (3 * PPQ, 38, 106, 440), (3 * PPQ + 240, 39, 70, 200)]
    bar += [(0, 51, 70, 440), (2 * PPQ, 56, 84, 200), (3 * PPQ + 360, 54, 66, 100)]
    return groove(bar)


def two_tracks_same_tick():
    """Track 0 has two note-ons on tick 0 in the order 42, 36 and a note-on at the file's latest
    time (960, never due); track 1 has a note-on on tick 0 and one on tick 480."""
    t0 = [
        (0, tempo_meta(120)),
        (0, bytes([CH10_ON, 42, 80])),
        (0, bytes([CH10_ON, 36, 100])),
        (120, bytes([CH10_OFF, 42, 64])),
        (240, bytes([CH10_ON, 42, 70])),
        (360, bytes([CH10_OFF, 42, 64])),
        (440, bytes([CH10_OFF, 36, 64])),
        (960, bytes([CH10_ON, 46, 90])),
    ]
    t1 = [
        (0, bytes([CH10_ON, 38, 90])),
        (200, bytes([CH10_OFF, 38, 64])),
        (480, bytes([CH10_ON, 38, 50])),
        (700, bytes([CH10_OFF, 38, 64])),
    ]
    return midi_file([t0, t1])


def smpte():
    """25 frames per second, 40 subframes: 0xE728 as the time format."""
    t = [(0, bytes([CH10_ON, 36, 100])), (40, bytes([CH10_OFF, 36, 64])), (400, bytes([CH10_ON, 38, 100]))]
    return midi_file([t], time_format=0xE728)


# ---------------------------------------------------------------------------------------------

def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    os.makedirs(KIT_DIR, exist_ok=True)
    for name, _, make in KIT:
        write_wav(os.path.join(KIT_DIR, name), make())
    description = {"wavs": [{"wavName": name, "note": note} for name, note, _ in KIT]}
    sounds_json = (json.dumps(description, indent=2) + "\n").encode()
    write(os.path.join(KIT_DIR, "sounds.json"), sounds_json)

    grooves = {
        "straight_eighths.mid": straight_eighths(),
        "shuffle.mid": shuffle(),
        "sixteenths.mid": sixteenths(),
    }
    fixtures = {
        "two_tracks_same_tick.mid": two_tracks_same_tick(),
        "smpte.mid": smpte(),
        "empty.mid": b"",
        "not_midi.mid": b"This is a text file, not a MIDI file.\n",
    }
    for name, data in grooves.items():
        write(os.path.join(GROOVE_DIR, name), data)
    for name, data in fixtures.items():
        write(os.path.join(FIXTURE_DIR, name), data)

    for name, data in list(grooves.items()) + list(fixtures.items()):
        write(os.path.join(MIDI_CORPUS, name), data)
    json_seeds = {
        "sounds.json": sounds_json,
        "edge_cases.json": json.dumps({"wavs": [
            {"wavName": "Kick.wav"}, {"note": 38}, {"wavName": "Clap.wav", "note": 200},
            {"wavName": "Rim.wav", "note": -1}, "not an object", 42, {"wavName": 5, "note": 36},
            {"wavName": "Snare.wav", "note": 40.5}, {"wavName": "HH Open.wav", "note": 18446744073709551615},
        ]}).encode(),
        "wavs_not_array.json": b'{"wavs": {"wavName": "Kick.wav", "note": 36}}',
        "top_level_array.json": b'[{"wavName": "Kick.wav", "note": 36}]',
        "truncated.json": b'{"wavs": [{"wavName": "Kick.wav", "no',
    }
    for name, data in json_seeds.items():
        write(os.path.join(JSON_CORPUS, name), data)


if __name__ == "__main__":
    main()
