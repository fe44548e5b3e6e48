# Tour block "util", sourced by scripts/tour; it starts from home (the launcher folded).
launcher
# Shots 50-59: the clipboard history, the JSON formatter and the scheduled tasks.
# Texts copied in another X client (an address, a line of code, a command) reach the history;
# the launcher's search finds the last by part of it, under its own header.
for text in 'https://kestrova.example/docs/clipboard' 'function total(items) { return items.length; }' \
            'kubectl rollout restart deploy/api-gateway'; do
  printf '%s' "$text" | xclip -quiet -selection clipboard >/dev/null 2>&1 & pids+=($!)
  sleep 1.0
done
xdotool mousemove 960 286 click 1 key ctrl+a BackSpace
sleep 0.5
xdotool type --delay 80 'rollout'
xdotool mousemove 1500 900
shot 1.5 50-launcher-clipboard
sheet 50-launcher-clipboard 51-launcher-clipboard-closeup
# The JSON formatter (found by its name), formatting a compact value.
open_tool 'JSON'
xdotool mousemove 960 470 click 1
xdotool type --delay 10 '{"name":"Kestrova","tools":["json","clipboard","cron"],"version":1.5,"local":true,"owner":null}'
xdotool mousemove 650 372 click 1 mousemove 1500 900
shot 1.5 52-tool-json
sheet 52-tool-json 53-tool-json-closeup
# The clipboard history ("jtb": 剪贴板 by its pinyin initials): newest first, with the kinds.
open_tool 'jtb'
shot 1.5 54-tool-clipboard
sheet 54-tool-clipboard 55-tool-clipboard-closeup
# The scheduled tasks ("dsrw": 定时任务): a new task, made in the editor a reminder once at
# the coming minute (at least 30 s away).
open_tool 'dsrw'
xdotool mousemove 1262 388 click 1 mousemove 1500 900
shot 1.0 56-tool-cron-list
sheet 56-tool-cron-list 57-tool-cron-list-closeup
xdotool mousemove 800 440 click 1 mousemove 1500 900
shot 1.0 58-tool-cron-editor
sheet 58-tool-cron-editor 59-tool-cron-editor-closeup
# The editor: a reminder, once, at the coming minute (30 to 90 s away; the scheduler looks
# every 30 s), with a name and a text of its own.
due=$(date -d '+90 seconds' +%H:%M)
xdotool mousemove 959 463 click 1 key ctrl+a
xdotool type --delay 40 'Standup'
xdotool mousemove 720 529 click 1
sleep 0.3
xdotool mousemove 707 626 click 1 key ctrl+a
xdotool type --delay 60 "$due"
xdotool mousemove 959 697 click 1
xdotool type --delay 40 'Team standup in room 2'
xdotool mousemove 1500 900
shot 0.8 110-tool-cron-reminder-edited
sheet 110-tool-cron-reminder-edited 111-tool-cron-reminder-edited-closeup
xdotool mousemove 1278 734 click 1 mousemove 1500 900
shot 1.0 112-tool-cron-reminder-saved
sheet 112-tool-cron-reminder-saved 113-tool-cron-reminder-saved-closeup
# The tab is closed and the launcher folded; the main process's scheduler still fires the
# reminder, and the capsule shows it as its notify pill. Found by watching the capsule's
# place at the top of the screen, where the resting line is thin and the pill dark and wide.
xdotool mousemove 687 330 click 1
sleep 0.5
home
shot 0.5 114-cron-tab-closed
pill_seen=""
for _ in $(seq 150); do
  import -display "$display" -window root "$work/pill-probe.png"
  dark=$(convert "$work/pill-probe.png" -crop 600x60+660+0 +repage -colorspace gray \
    -format '%[fx:mean]' info:)
  if awk -v m="$dark" 'BEGIN { exit !(m < 0.40) }'; then pill_seen=1; break; fi
  sleep 1.0
done
[ -n "$pill_seen" ] || echo "the reminder did not reach the capsule in 150 s" >&2
shot 0.8 115-capsule-reminder-notify
card 115-capsule-reminder-notify 116-capsule-reminder-notify-closeup
