"""Sound from the default input device, or from a WAV file standing in for it.

The recorder is an outside program, whichever of PipeWire's, PulseAudio's and ALSA's is
installed, asked for 16 kHz mono signed 16-bit little-endian samples on its standard output.
A recorder that ends or stays mute without delivering any sound (no server, no device) gives
way to the next one. Recorders run in their own process group, so ending one ends anything
it started; every one is ended and reaped on every path. POSIX only, like the recorders.
"""

import array
import logging
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import wave

from .voice_endpoint import RATE, SAMPLE_WIDTH

log = logging.getLogger("kestrova.voice")

RECORDERS = (
    ("pw-record", ["--rate", "16000", "--channels", "1", "--format", "s16", "-"]),
    ("parecord", ["--raw", "--rate=16000", "--channels=1", "--format=s16le"]),
    ("arecord", ["-q", "-t", "raw", "-f", "S16_LE", "-r", "16000", "-c", "1"]),
)

# A recorder that has sent nothing for this long is not connected to anything that sounds.
NO_DATA_TIMEOUT = 3.0
# Seconds a recorder gets to end after SIGTERM before SIGKILL.
TERM_GRACE = 1.0
READ_SLICE = 0.1
# Sound the WAV source hands over per read: as much as a recorder sends in a tenth of a second.
WAV_CHUNK_FRAMES = RATE // 10

AU_MAGIC = b".snd"
AU_LINEAR_16 = 3


class Ears:
    """What a recording reports to and hears from outside: the level meter, and the user's stop."""

    def __init__(self, levels, stop):
        self.levels = levels
        self.stop = stop


class CaptureError(Exception):
    """Recording failed; the message is the user's."""


class RecorderGaveUp(Exception):
    """A recorder ended or stayed mute before any sound: the next one may do better."""


def find_recorders():
    """(name, argv) of each installed recorder, in order of preference."""
    found = []
    for name, args in RECORDERS:
        path = shutil.which(name)
        if path:
            found.append((name, [path] + args))
    return found


class PcmStream:
    """A recorder's output as plain samples: raw as asked for, or behind an AU header.

    PipeWire's recorder writes to standard output in the AU container (big-endian samples),
    at least in some versions; the others write raw little-endian samples as asked.
    """

    def __init__(self):
        self._head = b""
        self._skip = None   # bytes of header still to drop; None until the container is known
        self._swap = False
        self._odd = b""

    def feed(self, data):
        if self._skip is None:
            self._head += data
            if len(self._head) < 4:
                return b""
            if self._head[:4] != AU_MAGIC:
                self._skip = 0
            elif len(self._head) < 24:
                return b""
            else:
                offset, _, encoding, rate, channels = (int.from_bytes(self._head[i:i + 4], "big")
                                                       for i in range(4, 24, 4))
                if encoding != AU_LINEAR_16 or rate != RATE or channels != 1:
                    raise CaptureError("录音格式不符：录音程序送来的不是 16 kHz 单声道 16 位的声音")
                self._skip, self._swap = max(offset, 24), sys.byteorder == "little"
            data, self._head = self._head, b""
        if self._skip:
            dropped = min(self._skip, len(data))
            self._skip -= dropped
            data = data[dropped:]
        if not self._swap:
            return data
        data = self._odd + data
        cut = len(data) - len(data) % 2
        self._odd = data[cut:]
        samples = array.array("h")
        samples.frombytes(data[:cut])
        samples.byteswap()
        return samples.tobytes()


class RecorderProcess:
    """One running recorder. close() ends it and reaps it, whatever state it is in."""

    def __init__(self, name, argv):
        self.name = name
        self._stderr = tempfile.TemporaryFile()
        try:
            self._proc = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                          stderr=self._stderr, bufsize=0, start_new_session=True)
        except OSError as e:
            self._stderr.close()
            raise RecorderGaveUp("%s 无法启动：%s" % (name, e))
        self._fd = self._proc.stdout.fileno()
        self.pcm = PcmStream()
        self.complaint = ""

    def read(self, timeout):
        """Samples that arrived (maybe b"" for a header), None when none came, EOFError at the end."""
        ready, _, _ = select.select([self._fd], [], [], timeout)
        if not ready:
            return None
        data = os.read(self._fd, 65536)
        if not data:
            raise EOFError
        return self.pcm.feed(data)

    def _signal_group(self, sig):
        try:
            os.killpg(self._proc.pid, sig)
        except (ProcessLookupError, PermissionError):
            pass

    def close(self):
        """Ends the recorder and its group; returns its exit code."""
        # Until it is reaped, its pid still names its process group, so signalling is safe.
        if self._proc.returncode is None:
            self._signal_group(signal.SIGTERM)
            try:
                self._proc.wait(TERM_GRACE)
            except subprocess.TimeoutExpired:
                self._signal_group(signal.SIGKILL)
                try:
                    self._proc.wait(5)
                except subprocess.TimeoutExpired:
                    log.error("recorder %s (%d) did not end after SIGKILL", self.name, self._proc.pid)
        self._proc.stdout.close()
        self.complaint = self._last_error_line()
        self._stderr.close()
        return self._proc.returncode

    def _last_error_line(self):
        """The recorder's last line of error output, for the user."""
        try:
            self._stderr.seek(0, os.SEEK_END)
            self._stderr.seek(max(0, self._stderr.tell() - 4096))
            lines = self._stderr.read().decode("utf-8", "replace").splitlines()
        except OSError:
            return ""
        lines = [line.strip() for line in lines if line.strip()]
        return lines[-1][:160] if lines else ""


class WavSource:
    """A WAV file read as if it were being recorded (a test aid, never the user's choice)."""

    name = "wav"

    def __init__(self, path):
        try:
            self._wav = wave.open(path, "rb")
        except (OSError, EOFError, wave.Error) as e:
            raise CaptureError("测试音频 %s 无法读取：%s" % (path, e))
        shape = (self._wav.getframerate(), self._wav.getnchannels(), self._wav.getsampwidth(),
                 self._wav.getcomptype())
        if shape != (RATE, 1, SAMPLE_WIDTH, "NONE"):
            self._wav.close()
            raise CaptureError("测试音频 %s 必须是 16 kHz、单声道、16 位 PCM 的 WAV 文件" % path)
        self._started = time.monotonic()
        self._frames_given = 0

    def read(self, timeout):
        # Sound arrives no faster than it would from a microphone, so the level meter moves,
        # and stopping early or the backend's own time limit act as they do on real sound.
        due = self._started + self._frames_given / RATE
        wait = due - time.monotonic()
        if wait > 0:
            if wait > timeout:
                time.sleep(timeout)
                return None
            time.sleep(wait)
        try:
            data = self._wav.readframes(WAV_CHUNK_FRAMES)
        except (OSError, EOFError, wave.Error) as e:
            raise CaptureError("测试音频无法读取：%s" % e)
        if not data:
            raise EOFError
        self._frames_given += len(data) // SAMPLE_WIDTH
        if sys.byteorder == "big":
            samples = array.array("h")
            samples.frombytes(data)
            samples.byteswap()
            data = samples.tobytes()
        return data

    def close(self):
        self._wav.close()
        return 0


def _listen(source, endpointer, deadline, cancel, ears):
    """Feeds the source to the endpointer until the utterance ends, the time is up, sound stops
    or the user stops the recording (ears.stop)."""
    heard = False
    mute_until = time.monotonic() + NO_DATA_TIMEOUT
    while not cancel.is_set() and not ears.stop.is_set():
        now = time.monotonic()
        if now >= deadline:
            return
        if not heard and now >= mute_until:
            raise RecorderGaveUp("%s 在 %.0f 秒内没有送出任何声音" % (source.name, NO_DATA_TIMEOUT))
        try:
            pcm = source.read(min(READ_SLICE, deadline - now))
        except EOFError:
            if not heard:
                raise RecorderGaveUp(None)
            return
        if pcm is None:
            continue
        heard = True
        done = endpointer.feed(pcm)
        ears.levels.sound(endpointer)
        if done:
            return


def listen_to_wav(path, endpointer, deadline, cancel, ears):
    source = WavSource(path)
    try:
        _listen(source, endpointer, deadline, cancel, ears)
    except RecorderGaveUp:
        raise CaptureError("测试音频 %s 中没有声音数据" % path)
    finally:
        source.close()


class Microphone:
    """The installed recorders, tried in turn until one delivers sound.

    The first one starts at once: the speaker may already be talking while the recogniser
    starts, and the pipe holds a couple of seconds of sound until listen() reads it.
    """

    def __init__(self, recorders, cancel):
        self._waiting = list(recorders)
        self._cancel = cancel
        self._failures = []
        self._current = None
        self._start_next()

    def _start_next(self):
        while self._waiting and not self._cancel.is_set():
            name, argv = self._waiting.pop(0)
            try:
                self._current = RecorderProcess(name, argv)
                return
            except RecorderGaveUp as e:
                self._failures.append(str(e))

    def listen(self, endpointer, deadline, ears):
        """Records one utterance. Raises CaptureError when no recorder delivers sound."""
        while self._current is not None:
            recorder = self._current
            try:
                _listen(recorder, endpointer, deadline, self._cancel, ears)
                return
            except RecorderGaveUp as e:
                reason = str(e) if e.args[0] else None
            code = self.close()
            if reason is None:
                reason = "%s 退出（代码 %s）%s" % (recorder.name, code,
                                                 "：" + recorder.complaint if recorder.complaint else "")
            log.warning("recorder gave up: %s", reason)
            self._failures.append(reason)
            self._start_next()
        if not self._cancel.is_set() and not ears.stop.is_set():
            raise CaptureError("录音失败：" + "；".join(self._failures))

    def close(self):
        """Ends the running recorder, if any; returns its exit code."""
        recorder, self._current = self._current, None
        return recorder.close() if recorder is not None else None
