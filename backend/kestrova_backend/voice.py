"""voice.recognize: one utterance from the microphone, turned into text.

Recording stops one second after the speaker falls silent, or after KESTROVA_VOICE_MAX_SECONDS
(12 s): the launcher waits 15 s for the whole answer, recognition included. Recognition is
local (PocketSphinx, English). A cloud service is only ever considered with its keys stored
and local mode off, and no cloud service is wired in yet, so that case is answered plainly.

One recognition runs at a time (there is one microphone); a second request meanwhile is
answered at once. The call occupies one worker of the general pool while it records, so
other requests go on being served; among them voice.stop, which ends the recording early and
has what was heard so far recognised. While recording, the caller's connection receives
voice.level notifications (see voice_level).
"""

import logging
import os
import threading
import time

from .speech_engine import EngineError, LocalEngine
from .voice_capture import CaptureError, Ears, Microphone, find_recorders, listen_to_wav
from .voice_endpoint import Endpointer
from .voice_level import LevelReporter

log = logging.getLogger("kestrova.voice")

NO_SPEECH = "未识别到语音内容"
NO_RECORDER = ("未找到录音程序：请安装 pipewire-bin（pw-record）、pulseaudio-utils（parecord）"
               "或 alsa-utils（arecord）中的任意一个。")
NO_ENGINE = "未安装语音识别引擎：请安装 python3-pocketsphinx 和 pocketsphinx-en-us（本地识别，仅支持英语）。"
CLOUD_UNSUPPORTED = ("本后端暂不支持语音识别服务“%s”，已保存的密钥不会被使用："
                     "请安装 python3-pocketsphinx 和 pocketsphinx-en-us 改用本地识别（仅支持英语）。")
BUSY = "正在进行另一次语音识别，请稍后再试。"
CANCELLED = "语音识别已取消：后端正在退出。"
NOT_LISTENING = "当前没有正在进行的语音识别。"

DEFAULT_MAX_SECONDS = 12.0

# The keys each cloud service needs, by the name the settings page shows.
CLOUD_KEYS = {"百度语音": ("baidu_asr_api_key", "baidu_asr_secret_key")}


def max_seconds():
    raw = os.environ.get("KESTROVA_VOICE_MAX_SECONDS", "").strip()
    if raw:
        try:
            value = float(raw)
            if 0.5 <= value <= 60:
                return value
        except ValueError:
            pass
        log.warning("KESTROVA_VOICE_MAX_SECONDS=%r ignored: not a number of seconds from 0.5 to 60", raw)
    return DEFAULT_MAX_SECONDS


def failure(message):
    # The launcher reads the result map; every other caller reads the top level.
    return {"ok": False, "error": message, "result": {"ok": False, "error": message}}


def success(text):
    result = {"ok": True, "text": text, "engine": "pocketsphinx", "language": "en-US"}
    return {"ok": True, "text": text, "result": result}


class VoiceRecognizer:
    def __init__(self, settings):
        self._settings = settings
        self._busy = threading.Lock()
        self._cancel = threading.Event()
        # Set by voice.stop; cleared when a recognition starts. Guarded by _stop_lock so that a
        # stop is only ever accepted for a recording that is running.
        self._stop = threading.Event()
        self._stop_lock = threading.Lock()
        self._recording = False

    def close(self):
        """Ends a recognition in progress (the backend is stopping)."""
        self._cancel.set()

    def _cloud_provider(self):
        """The cloud service the user has set up and allowed, or None."""
        if self._settings.get("local_mode"):
            return None
        provider = self._settings.get("voice_asr_provider")
        keys = CLOUD_KEYS.get(provider, ())
        if keys and all(self._settings.get(k) for k in keys):
            return provider
        return None

    def recognize(self, notify=None):
        """One utterance; `notify(method, params)` receives the voice.level notifications."""
        if not self._busy.acquire(blocking=False):
            return failure(BUSY)
        levels = LevelReporter(notify)
        try:
            with self._stop_lock:
                self._stop.clear()
                self._recording = True
            return self._recognize(Ears(levels, self._stop))
        finally:
            self._end_recording(levels)
            self._busy.release()

    def _end_recording(self, levels):
        with self._stop_lock:
            was_recording, self._recording = self._recording, False
        if was_recording:
            levels.ended()

    def stop(self):
        """Ends the running recording early; what was heard so far is still recognised."""
        with self._stop_lock:
            if not self._recording:
                return failure(NOT_LISTENING)
            self._stop.set()
        return {"ok": True, "stopped": True, "result": {"ok": True, "stopped": True}}

    def _recognize(self, ears):
        # A test aid from the backend's own environment; the settings never choose a file.
        wav = os.environ.get("KESTROVA_VOICE_SOURCE_WAV", "").strip()
        recorders = [] if wav else find_recorders()
        if not wav and not recorders:
            return failure(NO_RECORDER)
        microphone = None
        engine = LocalEngine(self._cancel)
        try:
            if not wav:
                microphone = Microphone(recorders, self._cancel)
            if not engine.start():
                log.info("no local speech engine: %s", "; ".join(engine.reasons))
                provider = self._cloud_provider()
                return failure(CLOUD_UNSUPPORTED % provider if provider else NO_ENGINE)
            limit = max_seconds()
            endpointer = Endpointer(limit)
            # The endpointer counts recorded time; this only bounds a recorder that stalls.
            deadline = time.monotonic() + limit + 1.0
            try:
                if wav:
                    listen_to_wav(wav, endpointer, deadline, self._cancel, ears)
                else:
                    microphone.listen(endpointer, deadline, ears)
            except CaptureError as e:
                return failure(str(e))
            finally:
                if microphone is not None:
                    microphone.close()   # the recorder stops before the decoder starts work
                self._end_recording(ears.levels)
            if self._cancel.is_set():
                return failure(CANCELLED)
            speech = endpointer.utterance()
            if speech is None:
                return failure(NO_SPEECH)
            try:
                text = engine.transcribe(speech)
            except EngineError as e:
                return failure(str(e))
            return success(text) if text else failure(NO_SPEECH)
        finally:
            engine.close()
            if microphone is not None:
                microphone.close()
