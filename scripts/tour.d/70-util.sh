# Tour block "util", sourced by scripts/tour; it starts from home (the launcher folded).
launcher
# Shots 50-59: the clipboard history, the JSON formatter and the scheduled tasks.
# A text copied in another X client is found by the launcher's search under its own header.
printf 'kubectl rollout restart deploy/api-gateway' | xclip -quiet -selection clipboard \
  >/dev/null 2>&1 & pids+=($!)
sleep 1.0
xdotool mousemove 960 286 click 1 key ctrl+a BackSpace
sleep 0.5
xdotool type --delay 80 'rollout'
xdotool mousemove 1500 900
shot 1.5 50-launcher-clipboard
sheet 50-launcher-clipboard 51-launcher-clipboard-closeup
# The JSON formatter (found by its name), formatting a compact value.
xdotool key ctrl+a BackSpace
sleep 0.5
xdotool type --delay 80 'JSON'
sleep 1.0
xdotool key Down Return
sleep 1.0
xdotool mousemove 960 470 click 1
xdotool type --delay 10 '{"name":"Kestrova","tools":["json","clipboard","cron"],"version":1.5,"local":true,"owner":null}'
xdotool mousemove 650 372 click 1 mousemove 1500 900
shot 1.5 52-tool-json
sheet 52-tool-json 53-tool-json-closeup
# The clipboard history ("jtb": 剪贴板 by its pinyin initials).
xdotool mousemove 960 286 click 1 key ctrl+a BackSpace
sleep 0.5
xdotool type --delay 80 'jtb'
sleep 1.0
xdotool key Down Return mousemove 1500 900
shot 1.5 54-tool-clipboard
sheet 54-tool-clipboard 55-tool-clipboard-closeup
# The scheduled tasks ("dsrw": 定时任务): a new task made a reminder every 30 minutes, which
# first comes due at once; its tab is closed before the next check, and the reminder still
# reaches the capsule.
xdotool mousemove 960 286 click 1 key ctrl+a BackSpace
sleep 0.5
xdotool type --delay 80 'dsrw'
sleep 1.0
xdotool key Down Return mousemove 1500 900
sleep 1.0
xdotool mousemove 1240 372 click 1
sleep 0.5
xdotool mousemove 960 420 click 1
sleep 0.8
shot 0.5 56-tool-cron-editor
sheet 56-tool-cron-editor 57-tool-cron-editor-closeup
