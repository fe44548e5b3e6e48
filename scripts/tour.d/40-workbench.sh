# Tour block "workbench", sourced by scripts/tour; it starts from home (the launcher folded).
launcher
# The workbench window, opened from the launcher app panel's "工作台": it opens on the
# automation page; each sidebar entry shows its page. The knowledge dialog (the toolbox's
# "知识库" card) adds a text that knowledge.search then finds; Escape and a click on the
# desktop leave the window where it is.
wb_nav() { xdotool mousemove 520 $(( 316 + 44 * $1 )) click 1 mousemove 1500 1000; }
xdotool mousemove 960 286 click 1 key Escape
sleep 0.5
xdotool mousemove 1290 286 click 1
sleep 2.5
xdotool mousemove 666 675 click 1 mousemove 1500 1000
shot 4.0 100-workbench-automation
wb_nav 0; shot 1.5 101-workbench-toolbox
wb_nav 2; shot 1.2 102-workbench-pipelines
wb_nav 3; shot 1.2 103-workbench-skills
wb_nav 4; shot 1.2 104-workbench-devices
wb_nav 5; shot 1.0 105-workbench-settings
wb_nav 0; sleep 1.0
# A text goes into the knowledge base and knowledge.search finds it (asked over the backend's
# own connection); the knowledge card (second card of the last tab, "AI工具") then lists it.
bridge=$(dirname "$(ls -t "$(dirname "$exe")"/core/bridge/tcp_port.txt "$XDG_RUNTIME_DIR"/kestrova/bridge/tcp_port.txt 2>/dev/null | head -1)")
python3 - "$bridge" >"$out/110-knowledge-search.txt" 2>&1 <<'PY' || true
import json, socket, sys
folder = sys.argv[1]
port = int(open(folder + "/tcp_port.txt").read().strip())
token = open(folder + "/token").read().strip()
with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
    lines = s.makefile()
    for n, (method, params) in enumerate([
            ("knowledge.add", {"title": "差旅报销制度", "content": "差旅费用须在出差结束后 30 天内提交报销。"}),
            ("knowledge.search", {"query": "差旅报销期限"})], 1):
        request = {"jsonrpc": "2.0", "id": n, "method": method, "params": params, "token": token}
        s.sendall(json.dumps(request, ensure_ascii=False).encode() + b"\n")
        print(lines.readline().strip())
PY
echo "saved $out/110-knowledge-search.txt: $(tail -1 "$out/110-knowledge-search.txt" | head -c 300)"
xdotool mousemove 921 384 click 1 mousemove 1500 1000
shot 1.0 106-workbench-toolbox-ai-tab
xdotool mousemove 955 453 click 1 mousemove 1500 1000
shot 2.5 107-workbench-knowledge
xdotool key Escape; sleep 0.3
xdotool mousemove 100 900 click 1; sleep 0.5
xdotool mousemove 1500 1000
shot 1.0 109-workbench-after-escape-and-click
