#!/usr/bin/env python3
"""Writes the program's three short sounds as 16-bit mono WAV files. Run once; the files are
committed under resources/sounds/."""
import math
import struct
import sys
import wave
from pathlib import Path

RATE = 44100


def tone(parts, volume=0.5):
    """parts: list of (frequency, seconds); each part fades in and out briefly."""
    samples = []
    for freq, seconds in parts:
        count = int(RATE * seconds)
        fade = min(int(RATE * 0.008), count // 2)
        for i in range(count):
            env = min(1.0, i / fade if fade else 1.0, (count - i) / fade if fade else 1.0)
            decay = math.exp(-2.5 * i / count)
            value = math.sin(2 * math.pi * freq * i / RATE)
            value += 0.25 * math.sin(2 * math.pi * 2 * freq * i / RATE)
            samples.append(volume * env * decay * value / 1.25)
    return samples


def write(path, samples):
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", int(s * 32767)) for s in samples))


def main():
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    folder.mkdir(parents=True, exist_ok=True)
    write(folder / "TerminalBeep.wav", tone([(880, 0.15)], 0.45))
    write(folder / "telemetry.wav", tone([(1760, 0.025)], 0.25))
    write(folder / "SendTextDone.wav", tone([(660, 0.11), (990, 0.22)], 0.4))


if __name__ == "__main__":
    main()
