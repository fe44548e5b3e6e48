# Tour block "workbench", sourced by scripts/tour; it starts from home (the launcher folded).
# The workbench window opened three ways: from the launcher app panel's "工作台", from the
# capsule's sparkle tile and from the tray menu's "打开青梭". It opens on the automation page;
# each sidebar entry shows its page, the settings page with its dialogs; the knowledge dialog
# adds a text that knowledge.search then finds; Escape and a click on the desktop leave the
# window where it is.

# The workbench's own window (title "青梭"), and clicks inside it relative to its top left.
wb_window() { xdotool search --onlyvisible --name '^青梭$' 2>/dev/null | head -1; }
wb_origin() {
  local w; w=$(wb_window)
  [ -n "$w" ] || { echo "0 0"; return; }
  eval "$(xdotool getwindowgeometry --shell "$w")"
  echo "$X $Y"
}
wb_click() { local o; o=($(wb_origin)); xdotool mousemove $(( o[0] + $1 )) $(( o[1] + $2 )) click "${3:-1}"; }
# Sidebar entry n (0 toolbox … 5 settings).
wb_nav() { wb_click 110 $(( 135 + 44 * $1 )); xdotool mousemove 1700 1000; }
wb_wait_open() { for _ in $(seq 50); do [ -n "$(wb_window)" ] && return 0; sleep 0.2; done; echo "workbench did not open" >&2; }
wb_close() { local w; w=$(wb_window); [ -n "$w" ] && xdotool windowactivate --sync "$w" key --clearmodifiers alt+F4; sleep 0.8; }

# The tray icon is made at start-up only when a tray host runs, and the key is stored through
# the desktop's Secret Service: so Kestrova is started again, beside a tray host (trayer at the
# bottom right) and a private session bus with an unlocked keyring of the tour's own.
trayer --edge bottom --align right --widthtype pixel --width 80 --heighttype pixel --height 32 \
  --SetDockType true --expand false --transparent false >/dev/null 2>&1 & tray_pid=$!; pids+=($tray_pid)
bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null) || bus=""
if [ -n "$bus" ]; then
  export DBUS_SESSION_BUS_ADDRESS=$(echo "$bus" | head -1); pids+=($(echo "$bus" | sed -n 2p))
  mkdir -p "$work/keyring"
  printf 'tour-keyring' | HOME=$work/keyring XDG_DATA_HOME=$work/keyring \
    gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 & pids+=($!)
fi
sleep 1
shown=$(grep -c "showFromIdle called" "$work/ks_debug.log" 2>/dev/null || echo 0)
kill "$main_pid" 2>/dev/null || true
for _ in $(seq 100); do kill -0 "$main_pid" 2>/dev/null || break; sleep 0.1; done
sleep 1
"$exe" >>"$work/main.log" 2>&1 & main_pid=$!; pids+=($main_pid)
for _ in $(seq 600); do
  [ "$(grep -c "showFromIdle called" "$work/ks_debug.log" 2>/dev/null || echo 0)" -gt "$shown" ] && break
  sleep 0.1
done
sleep 4
home

# 1. From the tray menu's "打开青梭".
shot 0.5 113-tray-icon
# trayer's panel is the visible window of its class at the bottom edge; the icon sits at its right end.
tray=""
for w in $(xdotool search --onlyvisible --class trayer 2>/dev/null); do
  eval "$(xdotool getwindowgeometry --shell "$w")"
  [ "$HEIGHT" -ge 20 ] && [ "$Y" -gt 900 ] && { tray=$w; break; }
done
if [ -n "$tray" ]; then
  xdotool mousemove $(( X + WIDTH - 14 )) $(( Y + HEIGHT / 2 )) click 3
  shot 0.8 114-tray-menu
  xdotool key Down Return
  wb_wait_open
  shot 2.0 115-workbench-from-tray
else
  echo "no tray host window" >&2
fi
wb_close

# 2. From the launcher's app panel.
launcher
xdotool mousemove 1290 286 click 1
sleep 1.5
xdotool mousemove 666 675 click 1 mousemove 1700 1000
wb_wait_open
shot 3.0 100-workbench-automation
wb_nav 0; shot 1.5 101-workbench-toolbox
wb_nav 2; shot 1.2 102-workbench-pipelines
wb_nav 3; shot 1.2 103-workbench-skills
wb_nav 4; shot 1.2 104-workbench-devices
wb_nav 5; shot 1.2 105-workbench-settings

# The settings page: the model service rows, the key dialog (typed masked, saved with Enter),
# the test of the connection (the tour's model service answers), then the lower groups, the
# confirmation before clearing, export to a folder and importing that file after a preview.
shot 0.3 120-settings-model
wb_click 316 456; sleep 0.8
wb_click 659 392; xdotool type --delay 30 "sk-tour-0123456789abcd"
shot 0.4 121-settings-key-dialog
xdotool key Return
shot 0.3 122-settings-key-saved
wb_click 316 507; shot 0.6 123-settings-test-connection
wb_scroll() { xdotool mousemove 1000 600; for _ in $(seq "$1"); do xdotool click 5; sleep 0.05; done; }
wb_scroll 5; shot 0.8 124-settings-general-appearance
wb_scroll 5; shot 0.8 125-settings-chat-security
wb_scroll 30; shot 0.8 127-settings-lower-groups
wb_click 316 184; shot 0.8 128-settings-clear-all-asks
xdotool key Escape; sleep 0.3
wb_click 316 464; shot 0.8 129-settings-about
xdotool key Escape; sleep 0.3
wb_click 316 568; shot 0.8 130-settings-agreement
xdotool key Escape; sleep 0.3
# Export: the folder picker, then the file it wrote.
wb_click 316 80; sleep 1.5
shot 0.3 131-settings-export-picker
xdotool type --delay 20 "$HOME/Documents"; xdotool key Return
shot 0.5 132-settings-exported
ls -l "$HOME"/Documents/kestrova_export_*.json >"$out/132-export-file.txt" 2>&1
head -c 600 "$HOME"/Documents/kestrova_export_*.json >>"$out/132-export-file.txt" 2>&1
echo "saved $out/132-export-file.txt: $(head -1 "$out/132-export-file.txt")"
# "开机自启动" on writes the log-in start entry.
wb_scroll_up() { xdotool mousemove 1000 600; for _ in $(seq "$1"); do xdotool click 4; sleep 0.05; done; }
wb_scroll_up 40; sleep 0.5
wb_click 1031 596; shot 0.6 134-settings-autostart-on
ls -l "$XDG_CONFIG_HOME"/autostart/ >"$out/134-autostart.txt" 2>&1; cat "$XDG_CONFIG_HOME"/autostart/*.desktop >>"$out/134-autostart.txt" 2>&1
echo "saved $out/134-autostart.txt: $(head -2 "$out/134-autostart.txt" | tail -1)"
# Import: pick the export, see what would change (the start at log-in goes off again), take it.
wb_scroll 40; sleep 0.5
wb_click 316 132; sleep 1.5
xdotool type --delay 20 "$(ls "$HOME"/Documents/kestrova_export_*.json | head -1)"; xdotool key Return
shot 1.0 133-settings-import-preview
wb_click 825 440; shot 0.5 135-settings-imported
ls -l "$XDG_CONFIG_HOME"/autostart/ >>"$out/134-autostart.txt" 2>&1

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
wb_nav 0; sleep 1.0
shot 0.5 106-workbench-toolbox-tabs
# The last tab is "AI工具"; its second card is the knowledge base.
wb_click 511 204; xdotool mousemove 1700 1000
shot 1.0 106-workbench-toolbox-ai-tab
wb_click 545 273; xdotool mousemove 1700 1000
shot 2.5 107-workbench-knowledge
xdotool key Escape; sleep 0.3
xdotool mousemove 100 1000 click 1; sleep 0.5
xdotool mousemove 1700 1000
shot 1.0 109-workbench-after-escape-and-click
wb_close

# 3. From the capsule: hovering the line opens the pill's overview; its sparkle tile opens the
# workbench.
xdotool mousemove 960 8; sleep 1.2
shot 0.3 111-capsule-overview
xdotool mousemove 824 28 click 1; xdotool mousemove 1700 1000
wb_wait_open
shot 2.0 112-workbench-from-capsule
wb_close

kill "$tray_pid" 2>/dev/null || true
