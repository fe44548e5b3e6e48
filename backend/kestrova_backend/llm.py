"""Minimal client for an OpenAI-compatible chat-completions endpoint."""

import ipaddress
import json
import os
import socket
import time
import urllib.error
import urllib.parse
import urllib.request

from . import jsonutil

NOT_CONFIGURED = (
    "未配置模型服务。请把设置项 ai_base_url 设为兼容 OpenAI 接口的地址"
    "（例如本机运行的模型服务 http://127.0.0.1:11434/v1），按需设置 ai_model 与 ai_api_key；"
    "或者在设置页选择模型提供商并配置 API 密钥后关闭“本地模式”。"
    "也可以用环境变量 KESTROVA_AI_BASE_URL、KESTROVA_AI_MODEL、KESTROVA_AI_API_KEY 指定。"
)

MAX_REPLY_CHARS = 200000
MAX_REPLY_BYTES = 8 * 1024 * 1024
DEFAULT_TIMEOUT = 120.0


class LlmError(Exception):
    pass


def is_loopback_url(url):
    host = urllib.parse.urlsplit(url).hostname or ""
    if host == "localhost" or host.endswith(".localhost"):
        return True
    try:
        return ipaddress.ip_address(host).is_loopback
    except ValueError:
        return False


def _redact(text, secret):
    if secret:
        text = text.replace(secret, "****")
    return text


def _checked_endpoint(base_url, local_mode, refusal):
    """The parts of a usable endpoint address; LlmError when there is none, it is not http(s),
    or local mode keeps everything on this machine and the address is elsewhere."""
    if not base_url:
        raise LlmError(NOT_CONFIGURED)
    parts = urllib.parse.urlsplit(base_url)
    if parts.scheme not in ("http", "https") or not parts.hostname:
        raise LlmError("模型服务地址无效：%s" % base_url)
    if local_mode and not is_loopback_url(base_url):
        raise LlmError(
            "本地模式已开启（数据不出域），%s本机以外的模型服务 %s。"
            "请改用本机模型服务，或在设置中关闭“本地模式”。" % (refusal, parts.hostname))
    return parts


def chat_completion(base_url, model, api_key, local_mode, messages, timeout=None, on_delta=None):
    """Send one chat-completions request and return (reply_text, model_used).

    With on_delta, the endpoint is asked to stream ("stream": true, server-sent events) and
    on_delta(text) gets each piece of the reply as it arrives; an endpoint that answers with one
    JSON body instead gives it all as one final piece. Raises LlmError with a user-facing
    Chinese message; the API key never appears in it.
    """
    parts = _checked_endpoint(base_url, local_mode, "不会把对话发送到")
    if timeout is None:
        timeout = configured_timeout()
    deadline = time.monotonic() + timeout
    url = base_url.rstrip("/") + "/chat/completions"
    streaming = on_delta is not None
    body = {"messages": messages, "stream": streaming}
    if model:
        body["model"] = model
    headers = {"Content-Type": "application/json",
               "Accept": "text/event-stream, application/json" if streaming else "application/json"}
    if api_key:
        headers["Authorization"] = "Bearer " + api_key
    request = urllib.request.Request(url, data=json.dumps(body, ensure_ascii=False).encode("utf-8"),
                                     headers=headers, method="POST")
    # A proxy from the environment must never see traffic meant for this machine.
    handlers = [urllib.request.ProxyHandler({})] if is_loopback_url(base_url) else []
    opener = urllib.request.build_opener(*handlers)
    try:
        with opener.open(request, timeout=timeout) as response:
            kind = response.headers.get("Content-Type", "") or ""
            if streaming and kind.split(";")[0].strip().lower() == "text/event-stream":
                content, used = _read_events(response, deadline, on_delta)
                return content, used if used else model
            raw = _read_until(response, deadline)
    except urllib.error.HTTPError as e:
        detail = ""
        try:
            payload = json.loads(e.read(65536).decode("utf-8", "replace"))
            err = payload.get("error") if isinstance(payload, dict) else None
            detail = err.get("message", "") if isinstance(err, dict) else (err or "")
        except (ValueError, OSError):
            pass
        msg = "模型服务返回错误 HTTP %d" % e.code
        if e.code in (401, 403):
            msg += "（API 密钥无效或没有权限）"
        if detail:
            msg += "：" + str(detail)[:300]
        raise LlmError(_redact(msg, api_key))
    except (urllib.error.URLError, OSError) as e:
        reason = getattr(e, "reason", e)
        if isinstance(reason, (TimeoutError, socket.timeout)):
            raise LlmError("模型服务 %s 在 %.0f 秒内没有回复，已放弃本次请求" % (parts.netloc, timeout))
        raise LlmError(_redact("无法连接模型服务 %s：%s" % (parts.netloc, reason), api_key))
    try:
        payload = jsonutil.loads(raw.decode("utf-8"))
        choice = payload["choices"][0]
        content = choice["message"]["content"]
    except (ValueError, KeyError, IndexError, TypeError, AttributeError):
        raise LlmError("模型服务的回复格式无法识别（不是 chat/completions 的格式）")
    if content is None:
        content = ""
    if not isinstance(content, str):
        # Some servers answer with a list of content parts.
        try:
            content = "".join(p.get("text", "") for p in content if isinstance(p, dict))
        except TypeError:
            content = str(content)
    used = payload.get("model")
    content = content[:MAX_REPLY_CHARS]
    if streaming and content:
        on_delta(content)
    return content, used if isinstance(used, str) and used else model


def list_models(base_url, api_key, local_mode, timeout=15.0):
    """The model ids the endpoint's GET /models lists (OpenAI-compatible servers have it).

    Raises LlmError with a user-facing Chinese message, under the same rules as a chat
    request: nothing leaves this machine in local mode, and the key never appears in a message.
    """
    parts = _checked_endpoint(base_url, local_mode, "不会连接")
    headers = {"Accept": "application/json"}
    if api_key:
        headers["Authorization"] = "Bearer " + api_key
    request = urllib.request.Request(base_url.rstrip("/") + "/models", headers=headers, method="GET")
    handlers = [urllib.request.ProxyHandler({})] if is_loopback_url(base_url) else []
    opener = urllib.request.build_opener(*handlers)
    deadline = time.monotonic() + timeout
    try:
        with opener.open(request, timeout=timeout) as response:
            raw = _read_until(response, deadline)
    except urllib.error.HTTPError as e:
        msg = "模型服务返回错误 HTTP %d" % e.code
        if e.code in (401, 403):
            msg += "（API 密钥无效或没有权限）"
        elif e.code == 404:
            msg += "（该地址没有模型列表接口 /models，请检查地址是否以 /v1 结尾）"
        raise LlmError(_redact(msg, api_key))
    except (urllib.error.URLError, OSError) as e:
        reason = getattr(e, "reason", e)
        if isinstance(reason, (TimeoutError, socket.timeout)):
            raise LlmError("模型服务 %s 在 %.0f 秒内没有回复" % (parts.netloc, timeout))
        raise LlmError(_redact("无法连接模型服务 %s：%s" % (parts.netloc, reason), api_key))
    try:
        payload = jsonutil.loads(raw.decode("utf-8"))
        items = payload["data"] if isinstance(payload, dict) else payload
        models = [m["id"] if isinstance(m, dict) else m for m in items]
    except (ValueError, KeyError, TypeError):
        raise LlmError("模型服务的模型列表格式无法识别（不是 /models 的格式）")
    return [m for m in models if isinstance(m, str) and m][:500]


def configured_timeout():
    """Seconds one model request may take in all: KESTROVA_AI_TIMEOUT, else 120."""
    try:
        value = float(os.environ.get("KESTROVA_AI_TIMEOUT", "") or DEFAULT_TIMEOUT)
    except ValueError:
        return DEFAULT_TIMEOUT
    return value if 0 < value <= 3600 else DEFAULT_TIMEOUT


def _read_until(response, deadline):
    """The reply body, read in pieces so a server that trickles bytes still hits the deadline."""
    chunks = []
    size = 0
    while size < MAX_REPLY_BYTES:
        if time.monotonic() > deadline:
            raise TimeoutError("deadline passed")
        # read1 returns after one receive; read(n) would wait for all n bytes.
        chunk = response.read1(min(65536, MAX_REPLY_BYTES - size))
        if not chunk:
            break
        chunks.append(chunk)
        size += len(chunk)
    return b"".join(chunks)


def _read_events(response, deadline, on_delta):
    """The reply of a streamed answer: server-sent events whose data lines carry
    chat.completion.chunk objects, ended by "data: [DONE]" or the end of the body. Each piece of
    content goes to on_delta as it arrives. Returns (reply_text, model_used or None)."""
    parts = []
    size = 0
    used = None
    pending = b""
    read = 0
    finished = False
    while not finished:
        if time.monotonic() > deadline:
            raise TimeoutError("deadline passed")
        chunk = response.read1(65536)
        if not chunk:
            break
        read += len(chunk)
        if read > MAX_REPLY_BYTES:
            break
        pending += chunk
        *lines, pending = pending.split(b"\n")
        for raw_line in lines:
            line = raw_line.rstrip(b"\r")
            # Comments, event names and ids carry nothing we use.
            if not line.startswith(b"data:"):
                continue
            data = line[5:].strip()
            if data == b"[DONE]":
                finished = True
                break
            try:
                event = jsonutil.loads(data.decode("utf-8"))
            except ValueError:
                raise LlmError("模型服务的流式回复格式无法识别")
            if not isinstance(event, dict):
                continue
            if isinstance(event.get("model"), str) and event["model"]:
                used = event["model"]
            if isinstance(event.get("error"), dict):
                message = event["error"].get("message", "")
                raise LlmError("模型服务返回错误：%s" % str(message)[:300])
            piece = _delta_text(event)
            if piece and size < MAX_REPLY_CHARS:
                piece = piece[:MAX_REPLY_CHARS - size]
                size += len(piece)
                parts.append(piece)
                on_delta(piece)
    return "".join(parts), used


def _delta_text(event):
    try:
        delta = event["choices"][0].get("delta") or {}
    except (KeyError, IndexError, TypeError, AttributeError):
        return ""
    content = delta.get("content") if isinstance(delta, dict) else None
    if isinstance(content, str):
        return content
    if isinstance(content, list):
        return "".join(p.get("text", "") for p in content if isinstance(p, dict))
    return ""
