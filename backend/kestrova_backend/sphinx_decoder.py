"""Speech to text with PocketSphinx, as a child process of the backend.

Run as: <python> sphinx_decoder.py <model folder>. It answers with one JSON line as soon as the
engine is importable ({"ready": true}) or not ({"ready": false, "error": ...}), then loads the
model while the backend is still recording, reads 16 kHz mono signed 16-bit little-endian
samples from standard input until it closes, and writes one more line: {"ok": true, "text": ...}
or {"ok": false, "error": ...}.

A child process, and not an import, because Debian's python3-pocketsphinx lives in the system
interpreter, which need not be the one running the backend; and because a crash or a stall in
the native decoder must never take the backend down with it. Standard library only besides
PocketSphinx itself: the backend's package is not importable from here.
"""

import json
import os
import sys

DEFAULT_MODEL_DIR = "/usr/share/pocketsphinx/model/en-us"


def model_files(model_dir):
    """The acoustic model, language model and dictionary the decoder needs, in its option names."""
    return {
        "-hmm": os.path.join(model_dir, "en-us"),
        "-lm": os.path.join(model_dir, "en-us.lm.bin"),
        "-dict": os.path.join(model_dir, "cmudict-en-us.dict"),
    }


def missing_model_files(model_dir):
    return [path for path in model_files(model_dir).values() if not os.path.exists(path)]


def _say(obj):
    sys.stdout.write(json.dumps(obj, ensure_ascii=False) + "\n")
    sys.stdout.flush()


def main(argv):
    model_dir = argv[1] if len(argv) > 1 else DEFAULT_MODEL_DIR
    try:
        from pocketsphinx.pocketsphinx import Decoder
    except ImportError as e:
        _say({"ready": False, "error": "no pocketsphinx module in %s: %s" % (sys.executable, e)})
        return 3
    missing = missing_model_files(model_dir)
    if missing:
        _say({"ready": False, "error": "language model files missing: %s" % ", ".join(missing)})
        return 3
    _say({"ready": True})

    try:
        config = Decoder.default_config()
        for option, path in model_files(model_dir).items():
            config.set_string(option, path)
        config.set_string("-logfn", os.devnull)
        decoder = Decoder(config)
    except Exception as e:  # the native layer reports bad models as generic errors
        _say({"ok": False, "error": "cannot load the model: %s" % e})
        return 1
    pcm = sys.stdin.buffer.read()
    if len(pcm) % 2:
        pcm = pcm[:-1]
    try:
        decoder.start_utt()
        decoder.process_raw(pcm, False, True)
        decoder.end_utt()
        hypothesis = decoder.hyp()
    except Exception as e:
        _say({"ok": False, "error": "decoding failed: %s" % e})
        return 1
    text = hypothesis.hypstr if hypothesis is not None and hypothesis.hypstr else ""
    _say({"ok": True, "text": text.strip()})
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
