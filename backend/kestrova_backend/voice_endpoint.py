"""Where an utterance begins and ends in a stream of samples, judged by loudness alone.

Frames of 30 ms are speech when they stand clearly above the background noise (three times
its level, and never below an absolute floor, so digital silence and a quiet room both count
as silence). Speech has begun after 90 ms of such frames; the utterance is over after one
second of silence following speech, or when the time allowed is used up.
"""

import array
import math
import sys

RATE = 16000
SAMPLE_WIDTH = 2

FRAME_SAMPLES = RATE * 30 // 1000
FRAME_BYTES = FRAME_SAMPLES * SAMPLE_WIDTH
# RMS of 16-bit samples below which nothing counts as speech (about -40 dBFS).
SPEECH_FLOOR = 300.0
NOISE_FACTOR = 3.0
START_FRAMES = 3
# Sound kept from before the detected start and after the last loud frame, so that soft
# first and last sounds are not cut off; the rest of the closing silence is not worth decoding.
PRE_ROLL_FRAMES = 10
TAIL_FRAMES = 10


def frame_rms(frame):
    samples = array.array("h")
    samples.frombytes(frame)
    if sys.byteorder == "big":
        samples.byteswap()
    return math.sqrt(sum(s * s for s in samples) / len(samples)) if samples else 0.0


class Endpointer:
    def __init__(self, max_seconds, trailing_silence=1.0):
        self._max_frames = max(1, int(max_seconds * 1000) // 30)
        self._end_frames = max(1, int(trailing_silence * 1000) // 30)
        self._audio = bytearray()
        self._partial = b""
        self._frames = 0
        self._noise = SPEECH_FLOOR / NOISE_FACTOR
        self._run = 0           # consecutive speech frames while waiting for speech
        self._start = None      # frame index where speech began
        self._last_loud = 0     # frame index after the last loud frame
        self._quiet = 0         # consecutive silent frames since speech began
        self._peak = 0.0        # loudest frame since take_peak() was last asked
        self.done = False

    @property
    def heard_speech(self):
        return self._start is not None

    def feed(self, pcm):
        """Takes samples (16 kHz mono s16le); True once the utterance is complete."""
        data = self._partial + pcm
        whole = len(data) - len(data) % FRAME_BYTES
        self._partial = data[whole:]
        for offset in range(0, whole, FRAME_BYTES):
            if self.done:
                break
            self._frame(data[offset:offset + FRAME_BYTES])
        return self.done

    def _frame(self, frame):
        self._audio += frame
        self._frames += 1
        rms = frame_rms(frame)
        self._peak = max(self._peak, rms)
        loud = rms > max(SPEECH_FLOOR, self._noise * NOISE_FACTOR)
        if not loud:
            self._noise = 0.95 * self._noise + 0.05 * rms
        if self._start is None:
            self._run = self._run + 1 if loud else 0
            if self._run >= START_FRAMES:
                self._start = self._frames - self._run
                self._last_loud = self._frames
        else:
            self._quiet = 0 if loud else self._quiet + 1
            if loud:
                self._last_loud = self._frames
            if self._quiet >= self._end_frames:
                self.done = True
        if self._frames >= self._max_frames:
            self.done = True

    def take_peak(self):
        """The RMS of the loudest frame since the last call (0 when none came)."""
        peak, self._peak = self._peak, 0.0
        return peak

    def utterance(self):
        """The speech with a little sound before it; None when no speech was heard."""
        if self._start is None:
            return None
        first = max(0, self._start - PRE_ROLL_FRAMES)
        end = min(self._frames, self._last_loud + TAIL_FRAMES)
        return bytes(self._audio[first * FRAME_BYTES:end * FRAME_BYTES])
