"""Deterministic intent routing: does a request name one of the built-in tools?

A confident answer (>= 0.7) makes the host open the tool instead of starting a chat,
so a match must be unambiguous: a strong keyword or the tool's own name, and no
question about the tool itself ("翻译是什么意思" is a chat, not a translation).
"""

import re

from . import atoms

CONFIDENT = 0.7

_QUESTION_ABOUT = re.compile(r"(是什么|什么意思|怎么样|为什么|是谁|\?$|？$)")
_ACTION_HINT = re.compile(r"(把|帮我|请|给我|将|一下|成|为)")


def _english_hit(text_lower, phrase):
    return re.search(r"(?<![a-z])" + re.escape(phrase) + r"(?![a-z])", text_lower) is not None


def score(atom, text):
    lower = text.lower()
    compact = re.sub(r"\s+", "", lower)
    if compact in (atom.name.lower().replace(" ", ""), atom.atom_id):
        return 1.0
    strong = sum(1 for k in atom.keywords if k.replace(" ", "") in compact)
    strong += sum(1 for k in atom.english if _english_hit(lower, k))
    weak = sum(1 for k in atom.weak_keywords if k in compact)
    if strong:
        value = 0.8 + 0.05 * (strong - 1) + 0.03 * weak
        if _ACTION_HINT.search(text):
            value += 0.05
        if _QUESTION_ABOUT.search(text) and not _ACTION_HINT.search(text):
            value -= 0.3
        return round(min(value, 0.97), 2)
    if weak:
        return round(min(0.3 + 0.1 * weak, 0.5), 2)
    return 0.0


def route(text):
    """Return {intent, confidence, atom_hint}; empty intent when nothing fits."""
    text = (text or "").strip()
    if not text or len(text) > 2000:
        return {"intent": "", "confidence": 0.0, "atom_hint": ""}
    ranked = sorted(((score(a, text), a) for a in atoms.ATOMS), key=lambda p: -p[0])
    best_score, best = ranked[0]
    runner_up = ranked[1][0] if len(ranked) > 1 else 0.0
    if best_score <= 0.0:
        return {"intent": "", "confidence": 0.0, "atom_hint": ""}
    if best_score >= CONFIDENT and runner_up >= CONFIDENT and best_score - runner_up < 0.1:
        # Two tools claim the request about equally: let the chat sort it out.
        best_score = round(CONFIDENT - 0.1, 2)
    return {"intent": best.name, "confidence": best_score, "atom_hint": best.atom_id}
