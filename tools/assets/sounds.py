"""Sound effects, synthesised in pure Python as mono 44.1 kHz and encoded with lame.

An mp3's bytes depend on the lame build, so what pins a sound is what is fed to lame: the
16-bit samples and the options. mp3_sources.json (beside this file) holds a digest of them
for each mp3 in res/; a committed mp3 is taken to hold its sound when lame decodes it close
to those samples.
"""

import array
import hashlib
import io
import itertools
import json
import math
import operator
import random
import struct
import subprocess
import wave
from pathlib import Path

RATE = 44100
LAME_OPTIONS = ["-m", "m", "-b", "96", "--cbr", "--resample", "44.1", "--noreplaygain", "-q", "2"]
MANIFEST = Path(__file__).with_name("mp3_sources.json")
# At 96 kbit/s these sounds decode 19 to 26 dB above the coding noise; against any other
# of them they come out below 0 dB.
MIN_SNR_DB = 12.0
MAX_LAG = 2400  # a decoder that keeps the encoder's delay and padding starts this late at most


def envelope(n, attack, release):
    a, r = max(1, int(attack * RATE)), max(1, int(release * RATE))
    return [min(1.0, i / a, (n - 1 - i) / r) for i in range(n)]


def chime():
    n = int(0.25 * RATE)
    env = envelope(n, 0.003, 0.03)
    out = []
    for i in range(n):
        t = i / RATE
        s = 0.0
        for start, f in ((0.0, 1318.5), (0.05, 1975.5)):  # E6 then B6
            if t >= start:
                u = t - start
                k = math.exp(-u * 14)
                s += k * (math.sin(2 * math.pi * f * u) + 0.35 * math.sin(2 * math.pi * 2 * f * u)
                          + 0.12 * math.sin(2 * math.pi * 3.01 * f * u))
        out.append(0.32 * s * env[i])
    return out


def thud():
    rnd = random.Random(7)
    n = int(0.5 * RATE)
    env = envelope(n, 0.004, 0.06)
    out, phase, lp, lp2 = [], 0.0, 0.0, 0.0
    for i in range(n):
        t = i / RATE
        f = 45 + 95 * math.exp(-t * 10)  # falling pitch reads as a body hitting the floor
        phase += 2 * math.pi * f / RATE
        body = math.sin(phase) * math.exp(-t * 7)
        lp += 0.08 * (rnd.uniform(-1, 1) - lp)  # two one-pole low-passes: a soft crunch
        lp2 += 0.08 * (lp - lp2)
        crash = lp2 * 4.0 * math.exp(-t * 11)
        out.append((0.7 * body + 0.5 * crash) * env[i])
    return out


def click(length, freq, drop, decay, noise, seed):
    rnd = random.Random(seed)
    n = int(length * RATE)
    env = envelope(n, 0.001, 0.012)
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        phase += 2 * math.pi * freq * (1 - drop * min(1.0, t / length)) / RATE
        # A burst of white noise at the very start gives the tick its edge.
        s = math.sin(phase) + noise * rnd.uniform(-1, 1) * math.exp(-t * 220)
        out.append(0.45 * s * math.exp(-t * decay) * env[i])
    return out


def arpeggio(notes, step, length, decay, soft=0.0):
    """Bell-like notes `step` s apart; soft > 0 rounds the timbre off towards a sine."""
    n = int(length * RATE)
    env = envelope(n, 0.003, 0.03)
    out = []
    for i in range(n):
        t = i / RATE
        s = 0.0
        for k, f in enumerate(notes):
            u = t - k * step
            if u >= 0:
                s += math.exp(-u * decay) * (
                    math.sin(2 * math.pi * f * u)
                    + (0.3 - soft) * math.sin(2 * math.pi * 2 * f * u)
                    + (0.1 - soft / 3) * math.sin(2 * math.pi * 3.01 * f * u))
        out.append(s * env[i])
    return out


def buzz():
    """Two low, dull notes going down: not enough diamonds."""
    n = int(0.32 * RATE)
    env = envelope(n, 0.004, 0.04)
    out, phase, lp = [], 0.0, 0.0
    for i in range(n):
        t = i / RATE
        f, u = (220.0, t) if t < 0.14 else (165.0, t - 0.14)
        phase += 2 * math.pi * f / RATE
        # A square wave through a one-pole low-pass: buzzy but not harsh.
        lp += 0.12 * ((1.0 if math.sin(phase) >= 0 else -1.0) - lp)
        # The first note fades out over its last 10 ms so that the gap does not click.
        gate = math.exp(-u * 9) * (min(1.0, max(0.0, (0.135 - t) / 0.01)) if t < 0.14 else 1.0)
        out.append(lp * gate * env[i])
    return out


def blip():
    """A short rising pop: a colour selected."""
    n = int(0.12 * RATE)
    env = envelope(n, 0.002, 0.03)
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        phase += 2 * math.pi * (620 + 900 * t / 0.12) / RATE
        out.append(math.sin(phase) * math.exp(-t * 22) * env[i])
    return out


# mp3 name -> (synthesis, its arguments, peak level as a fraction of full scale)
SOUNDS = {
    "zuanshi01.mp3": (chime, (), 0.7),
    "siwang01.mp3": (thud, (), 0.85),
    "dianji01.mp3": (click, (0.06, 2600, 0.2, 70, 0.5, 3), 0.5),
    "anniu01.mp3": (click, (0.08, 900, 0.35, 45, 0.25, 4), 0.6),
    "anniu.mp3": (click, (0.08, 700, 0.3, 50, 0.2, 5), 0.6),
    "goumai01.mp3": (arpeggio, ((1046.5, 1318.5, 1568.0, 2093.0), 0.055, 0.42, 11), 0.7),
    "buzu01.mp3": (buzz, (), 0.6),
    "xuanze01.mp3": (blip, (), 0.6),
    "Button.mp3": (click, (0.08, 560, 0.3, 48, 0.2, 6), 0.6),
}
UNENCODED = {"Button.wav": "Button.mp3"}  # the same sound as a wav file
FILES = [*SOUNDS, *UNENCODED]


def wav_bytes(samples, level):
    """The samples scaled to the peak `level` (of full scale) as a 16-bit mono wav file."""
    gain = level / max(1e-9, max(abs(s) for s in samples))
    buf = io.BytesIO()
    with wave.open(buf, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", round(s * gain * 32767)) for s in samples))
    return buf.getvalue()


def source(work, mp3_name):
    """Where make() leaves the wav file it fed to lame for this mp3."""
    return work / (Path(mp3_name).stem + ".wav")


def make(out, work):
    """Writes the sounds into out, leaving what lame was given in the folder work."""
    for name, (synth, args, level) in SOUNDS.items():
        wav = source(work, name)
        wav.write_bytes(wav_bytes(synth(*args), level))
        subprocess.run(["lame", "--quiet", *LAME_OPTIONS, str(wav), str(out / name)], check=True)
    for name, mp3 in UNENCODED.items():
        (out / name).write_bytes(source(work, mp3).read_bytes())


def digest(work, name):
    """A digest of the lame options and the samples make() encoded into this mp3."""
    fed = " ".join(LAME_OPTIONS).encode() + b"\n" + source(work, name).read_bytes()
    return hashlib.sha256(fed).hexdigest()


def read_manifest():
    return json.loads(MANIFEST.read_text()) if MANIFEST.is_file() else {}


def write_manifest(work):
    text = json.dumps({n: digest(work, n) for n in SOUNDS}, indent=2, sort_keys=True) + "\n"
    if not MANIFEST.is_file() or MANIFEST.read_text() != text:
        MANIFEST.write_text(text)


def read_wav(path):
    """((channels, sample width, rate), samples)"""
    with wave.open(str(path), "rb") as w:
        params = (w.getnchannels(), w.getsampwidth(), w.getframerate())
        frames = w.readframes(w.getnframes())
    samples = array.array("h", frames) if params[1] == 2 else array.array("h")
    return params, samples


def snr_db(source_samples, decoded):
    """How far (in dB) the decoded samples lie above their difference from the source, at
    the lag where they match best (0 with lame, which drops the encoder's delay)."""
    n, window = len(source_samples), source_samples[:4096]
    extra = min(MAX_LAG, max(0, len(decoded) - n))
    lag = max(range(extra + 1),
              key=lambda k: sum(map(operator.mul, window, decoded[k:k + len(window)])))
    aligned = decoded[lag:lag + n]
    noise = sum((a - b) ** 2 for a, b in itertools.zip_longest(source_samples, aligned,
                                                                fillvalue=0))
    noise += sum(v * v for v in decoded[:lag]) + sum(v * v for v in decoded[lag + n:])
    signal = sum(v * v for v in source_samples)
    return 10 * math.log10(max(signal, 1) / max(noise, 1))


def mp3_difference(name, folder, work, manifest):
    """Why folder/name does not hold the sound make() just built into work, or None. With a
    manifest (the one of res/), the samples and options must also be those it names."""
    if manifest is not None and manifest.get(name) != digest(work, name):
        return (f"the sound made now is not the one it was encoded from (its digest in "
                f"{MANIFEST.name} differs)")
    decoded = work / (Path(name).stem + ".decoded.wav")
    try:
        subprocess.run(["lame", "--quiet", "--decode", str(folder / name), str(decoded)],
                       check=True, stderr=subprocess.DEVNULL)
        params, samples = read_wav(decoded)
    except (subprocess.CalledProcessError, OSError, EOFError, wave.Error) as e:
        return f"lame cannot decode it ({e})"
    if params != (1, 2, RATE):
        return f"decodes to {params[0]} channel(s) of {8 * params[1]} bits at {params[2]} Hz"
    snr = snr_db(read_wav(source(work, name))[1], samples)
    if snr < MIN_SNR_DB:
        return (f"decodes to another sound ({snr:.1f} dB above the difference from the fresh "
                f"one, {MIN_SNR_DB:g} wanted)")
    return None
