"""JSON as the wire and the data files carry it: finite numbers only, bounded nesting.

Python's json module speaks a superset of JSON by default: it reads and writes NaN and
Infinity, turns 1e400 into infinity, and recurses once per nesting level. None of that may
reach a client or a data file, and no single line may take a reader thread down.
"""

import json
import math

# Far deeper than any request or stored document needs, far below the interpreter's limit.
MAX_DEPTH = 100


class JsonError(ValueError):
    """Input that is not JSON this backend accepts; the message says why, in Chinese."""


def _reject_constant(name):
    raise JsonError("不接受非有限数值 %s（JSON 中没有 NaN 或 Infinity）" % name)


def _finite_float(text):
    value = float(text)
    if not math.isfinite(value):
        raise JsonError("数值超出范围：%s" % text[:40])
    return value


def depth_exceeds(value, limit=MAX_DEPTH):
    """True when containers nest more than `limit` levels deep; walks without recursion."""
    stack = [(value, 1)]
    while stack:
        item, depth = stack.pop()
        if isinstance(item, dict):
            children = item.values()
        elif isinstance(item, list):
            children = item
        else:
            continue
        if depth > limit:
            return True
        stack.extend((child, depth + 1) for child in children)
    return False


def loads(text):
    """Parse one JSON document strictly; raises JsonError with a user-facing reason."""
    try:
        value = json.loads(text, parse_constant=_reject_constant, parse_float=_finite_float)
    except RecursionError:
        raise JsonError("JSON 嵌套过深（最多 %d 层）" % MAX_DEPTH)
    except JsonError:
        raise
    except ValueError as e:
        raise JsonError("无法解析的 JSON：%s" % e)
    if depth_exceeds(value):
        raise JsonError("JSON 嵌套过深（最多 %d 层）" % MAX_DEPTH)
    return value


def loads_lenient(text):
    """Parse a data file written by an older version: non-finite numbers become null.

    The file is the user's; one odd number must not cost them the rest of it, and the next
    write then stores valid JSON.
    """
    def finite_or_none(s):
        value = float(s)
        return value if math.isfinite(value) else None
    return json.loads(text, parse_constant=lambda name: None, parse_float=finite_or_none)


def dumps(value):
    """Compact UTF-8 JSON text; raises ValueError rather than writing a non-finite number."""
    return json.dumps(value, ensure_ascii=False, separators=(",", ":"), allow_nan=False)
