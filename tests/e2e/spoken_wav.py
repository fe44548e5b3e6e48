#!/usr/bin/env python3
"""Writes a WAV the reference backend takes as its sound source in place of a microphone
(16 kHz, mono, 16-bit): a sentence spoken by espeak-ng, said `times` times with short pauses,
with silence around it; or, with the text "-", only silence.

Usage: spoken_wav.py <out.wav> <text|-> [times]
"""
import array
import os
import subprocess
import sys
import tempfile
import wave

RATE = 16000


def silence(seconds):
    return bytes(int(seconds * RATE) * 2)


def spoken(text):
    with tempfile.NamedTemporaryFile(suffix=".wav") as raw:
        subprocess.run(["espeak-ng", "-v", "en-us", "-w", raw.name, text], check=True, timeout=60)
        with wave.open(raw.name, "rb") as w:
            rate, channels = w.getframerate(), w.getnchannels()
            samples = array.array("h")
            samples.frombytes(w.readframes(w.getnframes()))
    if sys.byteorder == "big":
        samples.byteswap()
    if channels > 1:
        samples = array.array("h", samples[::channels])
    # Linear interpolation is enough: espeak's voice has little energy above 8 kHz.
    count = len(samples) * RATE // rate
    out = array.array("h", bytes(count * 2))
    for i in range(count):
        pos = i * rate / RATE
        j = int(pos)
        a = samples[j]
        b = samples[j + 1] if j + 1 < len(samples) else a
        out[i] = int(a + (b - a) * (pos - j))
    if sys.byteorder == "big":
        out.byteswap()
    return out.tobytes()


def main(argv):
    path, text = argv[1], argv[2]
    times = int(argv[3]) if len(argv) > 3 else 1
    if text == "-":
        pcm = silence(3)
    else:
        phrase = spoken(text)
        pcm = silence(0.5) + (phrase + silence(0.2)) * times + silence(1.5)
    with wave.open(path + ".tmp", "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm)
    # Whole or not at all: the backend may read the file at any moment.
    os.replace(path + ".tmp", path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
