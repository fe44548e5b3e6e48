"""Tool pages over HTTP on loopback: one small form per built-in tool.

The pages post to /api/run/<tool>. Because any web page in a browser on this machine
could try to post there too, a run needs a JSON body (which a foreign page cannot send
without a CORS preflight we never grant), a loopback Host header (no DNS rebinding),
when the browser names one, our own Origin, and the backend's token as a bearer token
(any local user can reach loopback; only ours can read the token file). The pages carry
no token themselves: whoever opens one passes it in the URL fragment (#token=…), which
never reaches a server or a log.

Every request must arrive whole within a deadline, and only so many connections are
served at once, so half-sent requests cannot pile up threads.
"""

import hmac
import html
import json
import logging
import socket
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from . import atoms, auto_tools, jsonutil

log = logging.getLogger("kestrova.http")

MAX_BODY = 4 * 1024 * 1024
# Seconds a client has to deliver one request (line, headers and body) over loopback.
REQUEST_DEADLINE = 10.0
MAX_CONNECTIONS = 32

CSP = ("default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
       "connect-src 'self'; form-action 'self'; base-uri 'none'")
# A generated tool may also show pictures it makes or is given, never fetch from elsewhere.
GENERATED_CSP = ("default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
                 "img-src 'self' data: blob:; media-src 'self' data: blob:; font-src data:; "
                 "connect-src 'self'; form-action 'self'; base-uri 'none'")

STYLE = """
body{font-family:system-ui,"Noto Sans CJK SC","Microsoft YaHei",sans-serif;margin:0;background:#f6f7fb;color:#1f2330}
main{max-width:760px;margin:0 auto;padding:24px}
h1{font-size:22px;margin:0 0 4px}
p.desc{color:#666;margin:0 0 20px}
label{display:block;font-weight:600;margin:14px 0 6px}
textarea,input[type=text],input[type=number]{width:100%;box-sizing:border-box;padding:8px;border:1px solid #ccd;border-radius:8px;font:inherit}
textarea{min-height:120px}
.check{font-weight:normal}
button{margin-top:18px;padding:9px 22px;border:0;border-radius:8px;background:#4a90d9;color:#fff;font:inherit;cursor:pointer}
button:disabled{background:#9ab}
pre{white-space:pre-wrap;word-break:break-word;background:#fff;border:1px solid #dde;border-radius:8px;padding:12px;min-height:40px}
.err{border-color:#e17055;color:#b03a2e}
ul{padding-left:20px} a{color:#4a90d9}
"""

SCRIPT = """
const form=document.getElementById('f'),out=document.getElementById('out'),btn=document.getElementById('run');
const hashToken=new URLSearchParams(location.hash.slice(1)).get('token');
if(hashToken){ sessionStorage.setItem('kestrovaToken',hashToken); history.replaceState(null,'',location.pathname+location.search); }
const token=sessionStorage.getItem('kestrovaToken')||'';
form.addEventListener('submit',async ev=>{
  ev.preventDefault();
  if(!token){ out.className='err'; out.textContent='错误：缺少访问令牌，请从青梭中打开此页面'; return; }
  btn.disabled=true;out.className='';out.textContent='运行中…';
  const args={};
  for(const el of form.elements){ if(!el.name) continue;
    args[el.name]= el.type==='checkbox' ? el.checked : el.value; }
  try{
    const r=await fetch(form.dataset.action,{method:'POST',headers:{'Content-Type':'application/json','Authorization':'Bearer '+token},body:JSON.stringify({args})});
    const j=await r.json();
    if(j.ok){ const res=j.result; out.textContent=(res && typeof res.text==='string')?res.text:JSON.stringify(res,null,2); }
    else { out.className='err'; out.textContent='错误：'+(j.error||'运行失败'); }
  }catch(e){ out.className='err'; out.textContent='请求失败：'+e; }
  btn.disabled=false;
});
"""


def render_tool_page(atom, action):
    fields = []
    for key, typ, desc, default in atom.params:
        star = " *" if key in atom.required else ""
        label = html.escape(desc + star)
        name = html.escape(key)
        if typ == "boolean":
            checked = " checked" if default else ""
            fields.append('<label class="check"><input type="checkbox" name="%s"%s> %s</label>' % (name, checked, label))
        elif typ == "integer":
            fields.append('<label for="%s">%s</label><input type="number" id="%s" name="%s" value="%s">'
                          % (name, label, name, name, html.escape(str(default if default is not None else ""))))
        elif key in ("path", "find", "replace", "target", "mode"):
            fields.append('<label for="%s">%s</label><input type="text" id="%s" name="%s" value="%s">'
                          % (name, label, name, name, html.escape(str(default or ""))))
        else:
            fields.append('<label for="%s">%s</label><textarea id="%s" name="%s"></textarea>' % (name, label, name, name))
    return ("<!doctype html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>%s</title>"
            "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\"><style>%s</style></head>"
            "<body><main><h1>%s</h1><p class=\"desc\">%s</p>"
            "<form id=\"f\" data-action=\"%s\">%s<button id=\"run\" type=\"submit\">运行</button></form>"
            "<label>结果</label><pre id=\"out\"></pre></main><script>%s</script></body></html>"
            % (html.escape(atom.name), STYLE, html.escape(atom.name), html.escape(atom.description),
               html.escape(action), "".join(fields), SCRIPT))


def render_index():
    rows = "".join('<li><a href="/builtin/%s">%s</a> — %s</li>'
                   % (html.escape(a.atom_id), html.escape(a.name), html.escape(a.description)) for a in atoms.ATOMS)
    return ("<!doctype html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>青梭 工具</title>"
            "<style>%s</style></head><body><main><h1>内置工具</h1><ul>%s</ul></main></body></html>" % (STYLE, rows))


def render_not_found(name):
    return ("<!doctype html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>未找到工具</title>"
            "<style>%s</style></head><body><main><h1>未找到工具</h1><p class=\"desc\">没有名为「%s」的工具。"
            "<a href=\"/\">查看全部内置工具</a></p></main></body></html>" % (STYLE, html.escape(name)))


class ToolPageHandler(BaseHTTPRequestHandler):
    server_version = "KestrovaTools/1"
    protocol_version = "HTTP/1.1"
    _deadline_key = None

    def setup(self):
        # Bounds each single read; the deadline below bounds the whole request.
        self.timeout = self.server.request_deadline
        super().setup()

    def handle_one_request(self):
        self._arm_deadline()
        try:
            super().handle_one_request()
        finally:
            self._disarm_deadline()

    def _arm_deadline(self):
        self._deadline_key = self.server.deadlines.arm(self.connection, self.server.request_deadline)

    def _disarm_deadline(self):
        """Called once the request is read: running a tool may take longer than reading it."""
        key, self._deadline_key = self._deadline_key, None
        if key is not None:
            self.server.deadlines.disarm(key)

    def log_message(self, fmt, *args):
        log.info("http %s", fmt % args)

    def _allowed_hosts(self):
        port = self.server.server_address[1]
        return {"127.0.0.1:%d" % port, "localhost:%d" % port, "127.0.0.1", "localhost"}

    def _send(self, status, body, content_type, csp=CSP):
        data = body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Content-Security-Policy", csp)
        self.send_header("X-Content-Type-Options", "nosniff")
        self.send_header("Referrer-Policy", "no-referrer")
        self.send_header("Cache-Control", "no-store")
        if self.close_connection:
            self.send_header("Connection", "close")
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(data)

    def _json(self, status, obj):
        try:
            text = json.dumps(obj, ensure_ascii=False, allow_nan=False)
        except ValueError:
            log.exception("http: answer not representable as JSON")
            status, text = 500, json.dumps({"ok": False, "error": "工具结果中含有非有限数值"}, ensure_ascii=False)
        self._send(status, text, "application/json; charset=utf-8")

    def _host_ok(self):
        if (self.headers.get("Host") or "").lower() in self._allowed_hosts():
            return True
        self._send(421, "Misdirected Request", "text/plain; charset=utf-8")
        return False

    def _route(self):
        path = urllib.parse.urlsplit(self.path).path
        for prefix in ("/builtin/", "/tool/"):
            if path.startswith(prefix):
                return prefix, urllib.parse.unquote(path[len(prefix):]).strip("/")
        return None, path

    def do_HEAD(self):
        self.do_GET()

    def _token_ok(self):
        expected = self.server.token
        if expected is None:
            return True
        scheme, _, value = (self.headers.get("Authorization") or "").partition(" ")
        if scheme.lower() == "bearer" and hmac.compare_digest(value.strip().encode("utf-8"),
                                                               expected.encode("utf-8")):
            return True
        self._json(401, {"ok": False, "error": "缺少或错误的访问令牌：请从青梭中打开工具页面"})
        return False

    def do_GET(self):
        self._disarm_deadline()
        if not self._host_ok():
            return
        prefix, name = self._route()
        if prefix is None:
            if name in ("/", "/index.html"):
                self._send(200, render_index(), "text/html; charset=utf-8")
            elif name == "/health":
                self._json(200, {"ok": True, "status": "ready"})
            else:
                self._send(404, render_not_found(name), "text/html; charset=utf-8")
            return
        atom = atoms.find(name)
        if atom is None and prefix == "/tool/":
            page = auto_tools.generated_page(self.server.backend.data_dir, name)
            if page is not None:
                self._send(200, page, "text/html; charset=utf-8", GENERATED_CSP)
                return
        if atom is None:
            self._send(404, render_not_found(name), "text/html; charset=utf-8")
            return
        action = "/api/run/" + urllib.parse.quote(atom.atom_id)
        self._send(200, render_tool_page(atom, action), "text/html; charset=utf-8")

    def do_POST(self):
        # Until the body has been read, an early answer must end the connection: the unread
        # body would otherwise be parsed as the next request.
        self.close_connection = True
        if not self._host_ok():
            return
        path = urllib.parse.urlsplit(self.path).path
        if not path.startswith("/api/run/"):
            self._json(404, {"ok": False, "error": "未知地址"})
            return
        origin = self.headers.get("Origin")
        if origin is not None and urllib.parse.urlsplit(origin).netloc.lower() not in self._allowed_hosts():
            self._json(403, {"ok": False, "error": "拒绝来自其他网页的请求"})
            return
        if not self._token_ok():
            return
        if (self.headers.get("Content-Type") or "").split(";")[0].strip().lower() != "application/json":
            self._json(415, {"ok": False, "error": "请求体必须是 application/json"})
            return
        try:
            length = int(self.headers.get("Content-Length") or "0")
        except ValueError:
            length = -1
        if length < 0 or length > MAX_BODY:
            self._json(413, {"ok": False, "error": "请求体过大或长度无效"})
            return
        data = self.rfile.read(length)
        self._disarm_deadline()
        if len(data) < length:
            return
        self.close_connection = False
        try:
            body = jsonutil.loads(data.decode("utf-8") or "{}")
        except UnicodeDecodeError:
            self._json(400, {"ok": False, "error": "请求体不是有效的 JSON"})
            return
        except jsonutil.JsonError as e:
            self._json(400, {"ok": False, "error": "请求体不是有效的 JSON：%s" % e})
            return
        args = body.get("args", {}) if isinstance(body, dict) else None
        atom = atoms.find(urllib.parse.unquote(path[len("/api/run/"):]))
        if atom is None:
            self._json(404, {"ok": False, "error": "未找到工具"})
            return
        try:
            result = atoms.run(atom, args, self.server.backend)
        except atoms.AtomError as e:
            self._json(200, {"ok": False, "error": str(e)})
            return
        except Exception:
            log.exception("tool %s failed", atom.atom_id)
            self._json(500, {"ok": False, "error": "工具运行出错，详情见后端日志"})
            return
        self._json(200, {"ok": True, "result": result})


class DeadlineWatch:
    """One thread that ends every connection whose request is not read in time.

    A timer thread per request would double the threads a flood of slow clients costs.
    """

    TICK = 0.1

    def __init__(self):
        self._lock = threading.Lock()
        self._armed = {}
        self._next_key = 0
        self._thread = threading.Thread(target=self._watch, name="http-deadlines", daemon=True)
        self._thread.start()

    def arm(self, sock, seconds):
        with self._lock:
            self._next_key += 1
            self._armed[self._next_key] = (time.monotonic() + seconds, sock)
            return self._next_key

    def disarm(self, key):
        with self._lock:
            self._armed.pop(key, None)

    def _watch(self):
        while True:
            time.sleep(self.TICK)
            now = time.monotonic()
            with self._lock:
                expired = [k for k, (deadline, _) in self._armed.items() if deadline <= now]
                socks = [self._armed.pop(k)[1] for k in expired]
            for sock in socks:
                log.info("http: request not complete in time, connection closed")
                try:
                    sock.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass


class ToolHttpServer(ThreadingHTTPServer):
    daemon_threads = True
    # A burst of connections is refused or served quickly; it must not sit in SYN retries.
    request_queue_size = 64

    def __init__(self, backend, port=0, token=None, request_deadline=REQUEST_DEADLINE,
                 max_connections=MAX_CONNECTIONS):
        self.backend = backend
        self.token = token
        self.request_deadline = request_deadline
        self._slots = threading.BoundedSemaphore(max_connections)
        self.deadlines = DeadlineWatch()
        super().__init__(("127.0.0.1", port), ToolPageHandler)

    def process_request(self, request, client_address):
        if not self._slots.acquire(blocking=False):
            # Full: refuse at once rather than queue a thread per waiting client.
            log.warning("http: too many connections, refusing one")
            self.shutdown_request(request)
            return
        try:
            super().process_request(request, client_address)
        except BaseException:
            self._slots.release()
            raise

    def process_request_thread(self, request, client_address):
        try:
            super().process_request_thread(request, client_address)
        finally:
            self._slots.release()

    def start(self):
        t = threading.Thread(target=self.serve_forever, kwargs={"poll_interval": 0.2}, name="http", daemon=True)
        t.start()
        return t
