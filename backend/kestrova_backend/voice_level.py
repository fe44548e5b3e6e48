"""The loudness of the sound being recorded, as the `voice.level` notifications carry it.

A meter on a screen wants a value from 0 to 1 that moves with the voice, not the raw RMS: the
loudest 30 ms frame since the last notification, in decibels from -55 dBFS (0, a quiet room)
to -10 dBFS (1, someone speaking close to the microphone). At most 15 notifications a second
go out, which is as often as a meter can usefully move and little enough for the capsule link.
"""

import math
import time

FULL_SCALE = 32768.0
FLOOR_DB = -55.0
CEILING_DB = -10.0
# Seconds between two notifications at least (15 a second).
INTERVAL = 1.0 / 15


def level_of(rms):
    """0..1 for the RMS of 16-bit samples."""
    if rms <= 0:
        return 0.0
    db = 20.0 * math.log10(rms / FULL_SCALE)
    return round(min(1.0, max(0.0, (db - FLOOR_DB) / (CEILING_DB - FLOOR_DB))), 3)


class LevelReporter:
    """Sends `voice.level` {"level", "listening"} while recording, and a last one when it ends."""

    def __init__(self, notify, clock=time.monotonic):
        self._notify = notify
        self._clock = clock
        self._last = None

    def sound(self, endpointer):
        """Called after each piece of sound; sends the loudest frame's level when it is time."""
        now = self._clock()
        if self._last is not None and now - self._last < INTERVAL:
            return
        self._last = now
        self._send(level_of(endpointer.take_peak()), True)

    def ended(self):
        """Recording is over (speech ended, time ran out, the user stopped it, or it failed)."""
        self._send(0.0, False)

    def _send(self, level, listening):
        if self._notify is None:
            return
        try:
            self._notify("voice.level", {"level": level, "listening": listening})
        except Exception:  # a client gone away does not end the recognition
            pass
