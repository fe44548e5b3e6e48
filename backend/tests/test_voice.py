"""voice.recognize: real recordings (spoken by espeak-ng), real recorder processes, real PocketSphinx.

The microphone is never touched: every backend here gets a WAV file as its sound source, or a
PATH that holds only stand-in recorder programs written by the test.
"""

import array
import os
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import unittest
import wave

from kestrova_backend.voice_level import LevelReporter, level_of
from tests.support import BackendProcess, has_chinese, wait_for_file

RATE = 16000
MODEL_DIR = "/usr/share/pocketsphinx/model/en-us"

NO_SPEECH = "未识别到语音内容"
NO_RECORDER = ("未找到录音程序：请安装 pipewire-bin（pw-record）、pulseaudio-utils（parecord）"
               "或 alsa-utils（arecord）中的任意一个。")
NO_ENGINE = "未安装语音识别引擎：请安装 python3-pocketsphinx 和 pocketsphinx-en-us（本地识别，仅支持英语）。"
BUSY = "正在进行另一次语音识别，请稍后再试。"
NOT_LISTENING = "当前没有正在进行的语音识别。"


def engine_available():
    if not os.path.isdir(MODEL_DIR):
        return False
    for python in (sys.executable, "/usr/bin/python3"):
        if os.path.isfile(python) and subprocess.run(
                [python, "-c", "from pocketsphinx.pocketsphinx import Decoder"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30).returncode == 0:
            return True
    return False


ENGINE = engine_available()
ESPEAK = shutil.which("espeak-ng")
NEEDS_ENGINE = unittest.skipUnless(ENGINE, "PocketSphinx (python3-pocketsphinx, pocketsphinx-en-us) is not installed")
NEEDS_SPEECH = unittest.skipUnless(ENGINE and ESPEAK, "PocketSphinx or espeak-ng is not installed")


def silence(seconds):
    return bytes(int(seconds * RATE) * 2)


def write_wav(path, pcm, rate=RATE):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(pcm)
    return path


def spoken_pcm(text, folder):
    """text spoken by espeak-ng, as 16 kHz mono samples with silence around it, as a microphone hears it."""
    return silence(0.5) + spoken_samples(text, folder) + silence(1.5)


def spoken_samples(text, folder):
    """text spoken by espeak-ng, as 16 kHz mono samples, nothing around it."""
    raw = os.path.join(folder, "espeak.wav")
    subprocess.run([ESPEAK, "-v", "en-us", "-w", raw, text], check=True, timeout=60)
    with wave.open(raw, "rb") as w:
        rate, channels = w.getframerate(), w.getnchannels()
        samples = array.array("h")
        samples.frombytes(w.readframes(w.getnframes()))
    if sys.byteorder == "big":
        samples.byteswap()
    if channels > 1:
        samples = array.array("h", samples[::channels])
    # Linear interpolation is enough here: espeak's voice has little energy above 8 kHz.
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


def au_stream(pcm):
    """The same samples as PipeWire's recorder may send them: an AU header, big-endian samples."""
    samples = array.array("h")
    samples.frombytes(pcm)
    if sys.byteorder == "little":
        samples.byteswap()
    header = b".snd" + b"".join(n.to_bytes(4, "big") for n in (24, 0xFFFFFFFF, 3, RATE, 1))
    return header + samples.tobytes()


FAKE_HEAD = """#!{python}
import os, sys, time
HERE = os.path.dirname(os.path.abspath(__file__))
NAME = os.path.basename(__file__)
with open(os.path.join(HERE, NAME + ".argv"), "w") as f:
    f.write(" ".join(sys.argv[1:]))
with open(os.path.join(HERE, NAME + ".pid.tmp"), "w") as f:
    f.write(str(os.getpid()))
os.replace(os.path.join(HERE, NAME + ".pid.tmp"), os.path.join(HERE, NAME + ".pid"))
def stream(data, step=3200):
    for i in range(0, len(data), step):
        sys.stdout.buffer.write(data[i:i + step])
        sys.stdout.buffer.flush()
        time.sleep(0.01)
"""

# What the stand-in recorders do, after noting their arguments and pid.
FAIL = "sys.stderr.write('Error: no sound server to connect to\\n'); sys.exit(1)\n"
MUTE = "time.sleep(600)\n"
PLAY = "stream(open(os.path.join(HERE, 'sound.bin'), 'rb').read())\ntime.sleep(600)\n"
# Silence in real time until the test drops a file named "speak", then the speech.
SILENT_UNTIL_TOLD = """while not os.path.exists(os.path.join(HERE, "speak")):
    stream(bytes(3200)); time.sleep(0.09)
stream(open(os.path.join(HERE, "sound.bin"), "rb").read())
time.sleep(600)
"""


class Recorders:
    """A PATH folder holding stand-in recorder programs, and what they noted."""

    def __init__(self, root):
        self.dir = os.path.join(root, "bin")
        os.makedirs(self.dir, exist_ok=True)

    def add(self, name, body, sound=None):
        path = os.path.join(self.dir, name)
        with open(path, "w") as f:
            f.write(FAKE_HEAD.format(python=sys.executable) + body)
        os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)
        if sound is not None:
            with open(os.path.join(self.dir, "sound.bin"), "wb") as f:
                f.write(sound)

    def started(self, name):
        return os.path.exists(os.path.join(self.dir, name + ".pid"))

    def pid(self, name):
        return int(wait_for_file(os.path.join(self.dir, name + ".pid")))

    def argv(self, name):
        with open(os.path.join(self.dir, name + ".argv")) as f:
            return f.read()


def children(pid):
    """The processes whose parent is pid, unreaped ones included."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except (OSError, IndexError):
            continue
        if int(fields[1]) == pid:
            found.append(int(entry))
    return found


def gone(pid):
    """Whether no process (not even an unreaped one) has this pid."""
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return True
    return False


class VoiceTestCase(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="kestrova-voice-test-")
        self.backends = []

    def tearDown(self):
        for backend in self.backends:
            backend.cleanup()
        shutil.rmtree(self.root, ignore_errors=True)

    def backend(self, **env):
        backend = BackendProcess(env=env)
        self.backends.append(backend)
        return backend.start()

    def recognize(self, timeout=40.0, **env):
        backend = self.backend(**env)
        client = backend.client()
        try:
            response = client.call("voice.recognize", {}, timeout=timeout)
        finally:
            client.close()
        # Recorders and the decoder are ended and reaped before the answer leaves.
        self.assertEqual(children(backend.proc.pid), [])
        return response

    def assertFailure(self, response, message=None):
        """A failure carries the same reason at the top level and in the result map the launcher reads."""
        self.assertIs(response["ok"], False, response)
        self.assertIs(response["result"]["ok"], False, response)
        self.assertEqual(response["result"]["error"], response["error"])
        self.assertTrue(has_chinese(response["error"]), response["error"])
        if message is not None:
            self.assertEqual(response["error"], message)

    def assertHeard(self, response, word):
        self.assertIs(response["ok"], True, response)
        self.assertNotIn("error", response)
        self.assertIs(response["result"]["ok"], True)
        self.assertIn(word, response["result"]["text"].lower())
        self.assertEqual(response["text"], response["result"]["text"])


class LevelTest(unittest.TestCase):
    def test_loudness_maps_from_a_quiet_room_to_close_speech(self):
        for rms, level in [(0, 0.0), (1, 0.0), (32768 * 10 ** (-55 / 20), 0.0),
                           (32768 * 10 ** (-32.5 / 20), 0.5), (32768 * 10 ** (-10 / 20), 1.0),
                           (32767, 1.0)]:
            with self.subTest(rms=rms):
                self.assertAlmostEqual(level_of(rms), level, places=2)

    def test_at_most_fifteen_a_second_with_the_loudest_frame_since_the_last(self):
        class Peaks:
            def __init__(self):
                self.peak = 0.0

            def take_peak(self):
                peak, self.peak = self.peak, 0.0
                return peak

        sent, now = [], [100.0]
        reporter = LevelReporter(lambda method, params: sent.append((method, params)), clock=lambda: now[0])
        peaks = Peaks()
        # Sound every 10 ms for one second, loud in its second half.
        for i in range(100):
            peaks.peak = max(peaks.peak, 10000.0 if i >= 50 else 0.0)
            reporter.sound(peaks)
            now[0] += 0.01
        reporter.ended()
        self.assertTrue(all(m == "voice.level" for m, _ in sent))
        levels = [p for _, p in sent]
        self.assertLessEqual(len(levels) - 1, 16)
        self.assertGreaterEqual(len(levels) - 1, 14)
        self.assertEqual(levels[0], {"level": 0.0, "listening": True})
        self.assertGreater(levels[-2]["level"], 0.8)
        self.assertEqual(levels[-1], {"level": 0.0, "listening": False})
        # A client gone away ends nothing.
        LevelReporter(lambda m, p: 1 / 0).ended()


class WithoutSoundTest(VoiceTestCase):
    def test_no_recorder_program_asks_for_one(self):
        empty = os.path.join(self.root, "empty-bin")
        os.makedirs(empty)
        self.assertFailure(self.recognize(PATH=empty), NO_RECORDER)

    def test_without_the_engine_the_answer_says_what_to_install_or_that_the_service_is_not_wired(self):
        # An empty model folder stands for an engine that is not installed.
        no_model = os.path.join(self.root, "no-model")
        os.makedirs(no_model)
        recorders = Recorders(self.root)
        recorders.add("arecord", SILENT_UNTIL_TOLD)
        keys = {"baidu_asr_api_key": "ak-0123456789abcdef", "baidu_asr_secret_key": "sk-0123456789abcdef"}
        cases = [
            ("nothing configured", {}, NO_ENGINE),
            ("keys but local mode on", dict(keys, local_mode=True), NO_ENGINE),
            ("keys and local mode off", dict(keys, local_mode=False),
             "本后端暂不支持语音识别服务“百度语音”，已保存的密钥不会被使用："
             "请安装 python3-pocketsphinx 和 pocketsphinx-en-us 改用本地识别（仅支持英语）。"),
            ("one key missing, local mode off", {"baidu_asr_api_key": "ak-0123456789abcdef", "local_mode": False},
             NO_ENGINE),
        ]
        backend = self.backend(PATH=recorders.dir, KESTROVA_POCKETSPHINX_MODEL=no_model)
        for name, settings, expected in cases:
            with self.subTest(name):
                client = backend.client()
                try:
                    for key in ("baidu_asr_api_key", "baidu_asr_secret_key"):
                        self.assertIs(client.call("settings.set", {"key": key, "value": ""})["ok"], True)
                    client.call("settings.set", {"key": "local_mode", "value": True})
                    for key, value in settings.items():
                        self.assertIs(client.call("settings.set", {"key": key, "value": value})["ok"], True)
                    self.assertFailure(client.call("voice.recognize", {}, timeout=30), expected)
                    # The recorder starts before the engine is looked for, and is ended without it.
                    self.assertEqual(children(backend.proc.pid), [])
                    shown = client.call("settings.get_all")["settings"]
                    self.assertEqual(shown["voice_asr_provider"], "百度语音")
                    for key in keys:
                        # Secrets are shown masked, like the model key.
                        self.assertEqual(shown[key], "****cdef" if key in settings else "")
                        if key in settings:
                            self.assertNotIn(settings[key], str(shown))
                finally:
                    client.close()


@NEEDS_ENGINE
class WavSourceTest(VoiceTestCase):
    def test_silence_is_no_speech(self):
        wav = write_wav(os.path.join(self.root, "silent.wav"), silence(3))
        self.assertFailure(self.recognize(KESTROVA_VOICE_SOURCE_WAV=wav), NO_SPEECH)

    def test_unusable_test_sources_are_named_in_the_answer(self):
        not_wav = os.path.join(self.root, "not.wav")
        with open(not_wav, "w") as f:
            f.write("plain text")
        cases = [
            os.path.join(self.root, "missing.wav"),
            not_wav,
            write_wav(os.path.join(self.root, "fast.wav"), silence(1), rate=22050),
        ]
        for path in cases:
            with self.subTest(path=path):
                r = self.recognize(KESTROVA_VOICE_SOURCE_WAV=path)
                self.assertFailure(r)
                self.assertIn(path, r["error"])

    def levels(self, client):
        return [p for m, p in list(client.notifications) if m == "voice.level"]

    def wait_levels(self, client, count, timeout=30.0):
        deadline = time.monotonic() + timeout
        while len(self.levels(client)) < count:
            self.assertLess(time.monotonic(), deadline, "too few voice.level notifications")
            time.sleep(0.05)

    @NEEDS_SPEECH
    def test_levels_follow_the_sound_while_recording_and_end_with_it(self):
        wav = write_wav(os.path.join(self.root, "spoken.wav"), spoken_pcm("open the calculator", self.root))
        backend = self.backend(KESTROVA_VOICE_SOURCE_WAV=wav)
        client = backend.client()
        try:
            started = time.monotonic()
            request = client.request("voice.recognize", {})
            response = client.wait(request, timeout=40)
            elapsed = time.monotonic() - started
            self.assertHeard(response, "calculator")
            levels = self.levels(client)
            # All of them before the answer, the last one saying that listening is over.
            answered = client.events.index(("response", request))
            self.assertEqual(sum(1 for e in client.events[:answered] if e == ("notification", "voice.level")),
                             len(levels))
            self.assertEqual(levels[-1], {"level": 0.0, "listening": False})
            during = levels[:-1]
            self.assertTrue(all(p["listening"] is True for p in during), during)
            self.assertTrue(all(0.0 <= p["level"] <= 1.0 for p in during), during)
            # Half a second of digital silence first, then the voice; the sound arrives in real
            # time, at most 15 levels a second.
            self.assertEqual(during[0]["level"], 0.0)
            self.assertGreater(max(p["level"] for p in during), 0.5)
            self.assertGreaterEqual(len(during), 15)
            self.assertLessEqual(len(during), 15 * elapsed + 2)
        finally:
            client.close()

    @NEEDS_SPEECH
    def test_stop_ends_the_recording_and_what_was_heard_is_recognised(self):
        phrase = spoken_samples("open the calculator", self.root)
        # Twelve times over with short pauses: far longer than the test waits.
        speech = silence(0.5) + (phrase + silence(0.2)) * 12 + silence(1.5)
        seconds = len(speech) / 2 / RATE
        wav = write_wav(os.path.join(self.root, "long.wav"), speech)
        backend = self.backend(KESTROVA_VOICE_SOURCE_WAV=wav, KESTROVA_VOICE_MAX_SECONDS="60")
        listener, other = backend.client(), backend.client()
        try:
            self.assertFailure(other.call("voice.stop"), NOT_LISTENING)
            started = time.monotonic()
            request = listener.request("voice.recognize", {})
            # About three seconds of sound: the phrase has been said once.
            self.wait_levels(listener, 45)
            stopped = other.call("voice.stop")
            self.assertIs(stopped["ok"], True, stopped)
            self.assertIs(stopped["result"]["ok"], True, stopped)
            # Recording ends at once, long before the sound would (decoding may take a while
            # on a busy machine; that is not the recording's time).
            deadline = time.monotonic() + 3
            while self.levels(listener)[-1]["listening"]:
                self.assertLess(time.monotonic(), deadline, "the recording went on after the stop")
                time.sleep(0.05)
            self.assertLess(time.monotonic() - started, seconds)
            response = listener.wait(request, timeout=60)
            self.assertHeard(response, "calculator")
            self.assertEqual(self.levels(listener)[-1], {"level": 0.0, "listening": False})
            # Stopping is for a recording that runs; the decoder is not stopped by it.
            self.assertFailure(other.call("voice.stop"), NOT_LISTENING)
            self.assertEqual(children(backend.proc.pid), [])
        finally:
            listener.close()
            other.close()

    @NEEDS_SPEECH
    def test_spoken_command_is_recognised(self):
        wav = write_wav(os.path.join(self.root, "spoken.wav"), spoken_pcm("open the calculator", self.root))
        r = self.recognize(KESTROVA_VOICE_SOURCE_WAV=wav)
        self.assertHeard(r, "calculator")
        self.assertEqual(r["result"]["engine"], "pocketsphinx")


@NEEDS_SPEECH
class RecorderTest(VoiceTestCase):
    @classmethod
    def setUpClass(cls):
        cls.sound_dir = tempfile.mkdtemp(prefix="kestrova-voice-sound-")
        cls.speech = spoken_pcm("open the calculator", cls.sound_dir)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.sound_dir, ignore_errors=True)

    def test_first_recorder_that_delivers_sound_is_used_and_ended(self):
        # (recorders present and what they do, the one expected to deliver, the arguments it must get)
        cases = [
            ("arecord only, raw samples", {"arecord": (PLAY, self.speech)}, "arecord",
             "-q -t raw -f S16_LE -r 16000 -c 1"),
            ("parecord only", {"parecord": (PLAY, self.speech)}, "parecord",
             "--raw --rate=16000 --channels=1 --format=s16le"),
            ("pw-record sends AU", {"pw-record": (PLAY, au_stream(self.speech))}, "pw-record",
             "--rate 16000 --channels 1 --format s16 -"),
            ("pw-record fails, parecord is mute, arecord works",
             {"pw-record": (FAIL, None), "parecord": (MUTE, None), "arecord": (PLAY, self.speech)}, "arecord",
             "-q -t raw -f S16_LE -r 16000 -c 1"),
        ]
        for name, fakes, used, argv in cases:
            with self.subTest(name):
                recorders = Recorders(tempfile.mkdtemp(dir=self.root))
                for program, (body, sound) in fakes.items():
                    recorders.add(program, body, sound)
                self.assertHeard(self.recognize(PATH=recorders.dir), "calculator")
                self.assertEqual(recorders.argv(used), argv)
                for program in fakes:
                    self.assertTrue(gone(recorders.pid(program)), program)

    def test_recorders_that_deliver_nothing_are_reported_and_ended(self):
        recorders = Recorders(self.root)
        recorders.add("pw-record", FAIL)
        recorders.add("arecord", MUTE)
        r = self.recognize(PATH=recorders.dir)
        self.assertFailure(r)
        self.assertTrue(r["error"].startswith("录音失败："), r["error"])
        self.assertIn("pw-record 退出（代码 1）：Error: no sound server to connect to", r["error"])
        self.assertIn("arecord 在 3 秒内没有送出任何声音", r["error"])
        for program in ("pw-record", "arecord"):
            self.assertTrue(gone(recorders.pid(program)), program)

    def test_silence_until_the_time_limit_is_no_speech(self):
        recorders = Recorders(self.root)
        recorders.add("arecord", SILENT_UNTIL_TOLD)
        r = self.recognize(PATH=recorders.dir, KESTROVA_VOICE_MAX_SECONDS="2")
        self.assertFailure(r, NO_SPEECH)
        self.assertTrue(gone(recorders.pid("arecord")))

    def test_other_requests_are_served_while_listening(self):
        recorders = Recorders(self.root)
        recorders.add("arecord", SILENT_UNTIL_TOLD, self.speech)
        backend = self.backend(PATH=recorders.dir, KESTROVA_VOICE_MAX_SECONDS="60")
        listener, other = backend.client(), backend.client()
        try:
            pending = listener.request("voice.recognize", {})
            pid = recorders.pid("arecord")
            self.assertIs(other.call("settings.get_all")["ok"], True)
            self.assertFailure(other.call("voice.recognize", {}), BUSY)
            self.assertFalse(gone(pid))
            open(os.path.join(recorders.dir, "speak"), "w").close()
            self.assertHeard(listener.wait(pending, timeout=60), "calculator")
            self.assertTrue(gone(pid))
            self.assertEqual(children(backend.proc.pid), [])
        finally:
            listener.close()
            other.close()

    def test_stop_ends_the_recorder_and_silence_heard_so_far_is_no_speech(self):
        recorders = Recorders(self.root)
        recorders.add("arecord", SILENT_UNTIL_TOLD, self.speech)
        backend = self.backend(PATH=recorders.dir, KESTROVA_VOICE_MAX_SECONDS="60")
        listener, other = backend.client(), backend.client()
        try:
            pending = listener.request("voice.recognize", {})
            pid = recorders.pid("arecord")
            self.assertIs(other.call("voice.stop")["ok"], True)
            self.assertFailure(listener.wait(pending, timeout=30), NO_SPEECH)
            self.assertTrue(gone(pid))
            self.assertEqual(children(backend.proc.pid), [])
        finally:
            listener.close()
            other.close()

    def test_stopping_the_backend_ends_the_recorder(self):
        recorders = Recorders(self.root)
        recorders.add("arecord", SILENT_UNTIL_TOLD)
        backend = self.backend(PATH=recorders.dir, KESTROVA_VOICE_MAX_SECONDS="60")
        client = backend.client()
        try:
            client.request("voice.recognize", {})
            pid = recorders.pid("arecord")
            backend.proc.send_signal(signal.SIGTERM)
            backend.proc.wait(30)
            self.assertTrue(gone(pid))
        finally:
            client.close()


if __name__ == "__main__":
    unittest.main()
