#!/usr/bin/env python3
"""A stand-in for an OpenAI-compatible model service, for the tour: answers every
chat-completions request with one fixed Markdown reply, as server-sent events in small pieces
(a little apart, so the streaming shows) when the request asks to stream, else as one JSON
body. Listens on 127.0.0.1 at a free port and writes the port to the file given as the first
argument."""
import json
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

REPLY = """## 2 + 2 = 4

把两个 **2** 合在一起，就得到 **4**：

1. 先数出 2 个苹果
2. 再拿来 2 个苹果
3. 一共是 4 个苹果

| 算式 | 结果 |
|------|------|
| 2 + 2 | 4 |
| 2 × 2 | 4 |
| 2² | 4 |

用代码验证：

```python
print(2 + 2)  # 4
```

> 小提示：加法满足交换律，`2 + 2` 怎么换都是 4。
"""


def pieces(text, size=12):
    return [text[i:i + size] for i in range(0, len(text), size)]


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = json.loads(self.rfile.read(length).decode("utf-8") or "{}")
        if body.get("stream") is True:
            self.send_response(200)
            self.send_header("Content-Type", "text/event-stream")
            self.end_headers()
            for piece in pieces(REPLY):
                chunk = {"object": "chat.completion.chunk", "model": "tour-model",
                         "choices": [{"index": 0, "delta": {"content": piece}}]}
                self.wfile.write(b"data: " + json.dumps(chunk, ensure_ascii=False).encode("utf-8") + b"\n\n")
                self.wfile.flush()
                time.sleep(0.15)
            self.wfile.write(b"data: [DONE]\n\n")
            self.wfile.flush()
            self.close_connection = True
            return
        data = json.dumps({"object": "chat.completion", "model": "tour-model",
                           "choices": [{"index": 0, "message": {"role": "assistant", "content": REPLY}}]},
                          ensure_ascii=False).encode("utf-8")
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    with open(sys.argv[1], "w") as f:
        f.write(str(server.server_address[1]))
    server.serve_forever()


if __name__ == "__main__":
    main()
