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


# What the backend's tool generator and pipeline planner get: a small working HTML tool, and a
# two-step plan over the backend's own tools.
TOOL_REPLY = """```html
<!DOCTYPE html>
<html lang="zh-CN"><head><meta charset="utf-8"><title>批量重命名</title>
<style>body{font-family:sans-serif;margin:24px}textarea{width:100%;height:120px}</style></head>
<body><h1>批量重命名</h1>
<p>每行一个文件名，给出新名字的前缀：</p>
<textarea id="names">a.txt\nb.txt</textarea>
<input id="prefix" value="2026_"><button id="go">预览</button>
<pre id="out"></pre>
<script>
document.getElementById('go').onclick = function () {
  var prefix = document.getElementById('prefix').value;
  var lines = document.getElementById('names').value.split('\\n').filter(Boolean);
  document.getElementById('out').textContent = lines.map(function (n) { return n + ' -> ' + prefix + n; }).join('\\n');
};
</script></body></html>
```"""

PLAN_REPLY = """```json
{"name": "编码后统计", "steps": [
  {"id": "n1", "tool_id": "base64_codec", "intent": "把文字编码为 Base64", "args": {"text": "青梭流水线", "mode": "encode"}},
  {"id": "n2", "tool_id": "word_count", "intent": "统计编码结果的字数", "args": {"text": "{{prev}}"}}
]}
```"""


# What the AI tool screens get, by the expert their system prompt names.
TOOL_SCREEN_REPLIES = [
    ("翻译专家", "Good morning! The Kestrova workbench reads your documents locally."),
    ("写作助手", "尊敬的客户：\n\n您好！由于关键部件到货延迟，项目交付将顺延两周至 6 月 14 日。"
                "我们已调整排期并每周同步进展，给您带来不便，敬请谅解。\n\n此致\n敬礼"),
    ("数据分析专家", "## 数据洞察\n\n| 月份 | 销量 | 环比 |\n|---|---|---|\n| 1月 | 120 | — |\n"
                  "| 2月 | 180 | +50% |\n| 3月 | 150 | -17% |\n\n- 2 月达到峰值\n- 3 月回落但仍高于 1 月"),
    ("文档总结专家", "1. 预算已在春季会议上获批。\n2. 产品发布推迟到五月。\n3. 下次评审定在发布前一周。"),
    ("图像理解专家", "图片是一张蓝色渐变的卡片，中间写着“青梭”两个白色大字，下方有一行小字“Kestrova 2026”。"),
]


def reply_for(body):
    system = ""
    for message in body.get("messages") or []:
        if isinstance(message, dict) and message.get("role") == "system":
            system = str(message.get("content") or "")
    if "工具生成器" in system:
        return TOOL_REPLY
    if "流水线规划器" in system:
        return PLAN_REPLY
    for expert, reply in TOOL_SCREEN_REPLIES:
        if expert in system:
            return reply
    return REPLY


def pieces(text, size=12):
    return [text[i:i + size] for i in range(0, len(text), size)]


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    # The model list, which the settings page's connection test asks for.
    def do_GET(self):
        if self.path.rstrip("/") != "/v1/models":
            self.send_error(404)
            return
        data = json.dumps({"object": "list", "data": [{"id": "tour-model", "object": "model"},
                                                      {"id": "tour-model-mini", "object": "model"}]}).encode("utf-8")
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = json.loads(self.rfile.read(length).decode("utf-8") or "{}")
        if body.get("stream") is True:
            self.send_response(200)
            self.send_header("Content-Type", "text/event-stream")
            self.end_headers()
            for piece in pieces(reply_for(body)):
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
                           "choices": [{"index": 0, "message": {"role": "assistant", "content": reply_for(body)}}]},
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
