# Tour block "capsule-states", sourced by scripts/tour; it starts from home (the launcher folded).
# The capsule with content: end the main process (and its capsule), then play the main
# process's end of the link with a small driver and let a fresh capsule draw each state.
capsule_pid=$(sed -n 's/.*Capsule process started, pid=\([0-9]*\).*/\1/p' "$work/ks_debug.log" | tail -1)
kill "$main_pid" 2>/dev/null || true
if [ -n "$capsule_pid" ]; then pids+=("$capsule_pid"); kill "$capsule_pid" 2>/dev/null || true; fi
sleep 0.5
run2=$work/run2; mkdir -m 700 -p "$run2"
mkfifo "$work/capsule-commands"
python3 scripts/capsule_driver.py "$run2/Kestrova_Capsule" <"$work/capsule-commands" \
  >"$work/driver.log" 2>&1 & pids+=($!)
exec 3>"$work/capsule-commands"
for _ in $(seq 50); do [ -S "$run2/Kestrova_Capsule" ] && break; sleep 0.1; done
# The bar's own program when it was built beside the main one, as the main process starts it.
capsule_exe=$(dirname "$exe")/kestrova_capsule
[ -x "$capsule_exe" ] || capsule_exe=$exe
XDG_RUNTIME_DIR=$run2 KESTROVA_CAPSULE=1 "$capsule_exe" >"$work/capsule.log" 2>&1 & pids+=($!)
send() { printf '%s\n' "$1" >&3; }
sleep 1.5
send '{"cmd":"update","city":"杭州","weather":{"temp":"18","desc":"多云"}}'
send '{"cmd":"render","type":"carousel"}'
shot 1.2 05-capsule-overview
crop 05-capsule-overview 06-capsule-overview-closeup
send '{"cmd":"render","type":"executing","text":"正在整理下载文件夹…"}'
shot 1.2 07-capsule-status
crop 07-capsule-status 08-capsule-status-closeup
send '{"cmd":"render","type":"result","text":"已完成"}'
send '{"cmd":"render","type":"music","title":"晴天","artist":"周杰伦","progress":0.420000,"playing":true,"buttons":[{"id":"prev"},{"id":"play_pause"},{"id":"next"}]}'
shot 1.2 09-capsule-music
crop 09-capsule-music 10-capsule-music-closeup
# Voice input while it records: the level as bars and the stop button, over the music.
send '{"cmd":"render","type":"voice","text":"正在聆听...","listening":true}'
send '{"cmd":"update_voice","level":0.7}'
shot 1.2 27-capsule-listening
crop 27-capsule-listening 28-capsule-listening-closeup
# A failed request with a long reason: under the pointer the pill stays past its 5 s and the
# text scrolls through to its end.
send '{"cmd":"render","type":"status","success":false,"duration":5,"text":"请求失败：模型服务 http://127.0.0.1:11434/v1 拒绝了连接，请在设置里检查模型服务地址"}'
sleep 0.8
xdotool mousemove 960 28
shot 7 47-capsule-error-held
crop 47-capsule-error-held 48-capsule-error-held-closeup
exec 3>&-
