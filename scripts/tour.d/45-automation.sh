# Tour block "automation", sourced by scripts/tour; it starts from home (the launcher folded).
# The workbench's automation page records a workflow for real: with the recording running, the
# tour clicks the button of a small test window and types a word into it (the capsule shows
# "录制中 · n 步" the whole time), stops from the capsule's button, looks at the step editor
# with its screenshots, then replays the workflow into a fresh copy of the window elsewhere.
at_form() { xdotool mousemove --window "$1" --sync "$2" "$3" click 1; }
form_window() {
  /usr/bin/python3 backend/tests/fixtures/click_window.py "Tour form" "$1" "$2" "$work/form-$1-$2.jsonl" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do grep -q ready "$work/form-$1-$2.jsonl" 2>/dev/null && break; sleep 0.1; done
  sleep 0.5
  xdotool search --onlyvisible --name '^Tour form$' | tail -1
}
# The workbench, from the launcher's app panel ("工作台"); it opens on the automation page.
launcher
xdotool mousemove 1290 286 click 1
sleep 2.5
xdotool mousemove 666 675 click 1 mousemove 1500 1000
shot 3.0 120-automation-empty
wb=""
for _ in $(seq 50); do
  wb=$(xdotool search --onlyvisible --name '^青梭$' 2>/dev/null | tail -1 || true)
  [ -n "$wb" ] && break
  sleep 0.2
done
eval "$(xdotool getwindowgeometry --shell "$wb")"
wbx=$X wby=$Y wbw=$WIDTH
echo "workbench window $wb at $wbx,$wby width $wbw"
# The start button sits at the right end of the recording bar.
form=$(form_window 1560 640)
xdotool mousemove $(( wbx + wbw - 80 )) $(( wby + 44 + 50 )) click 1
sleep 1.5
at_form "$form" 80 40
sleep 0.6
at_form "$form" 150 105
sleep 0.4
xdotool type --delay 120 "hello"
sleep 0.5
xdotool key Tab
shot 3.0 121-automation-recording
crop 121-automation-recording 122-automation-recording-pill
echo "recording pill: $(xprop -id "$wb" WM_CLASS 2>/dev/null)"
# The capsule's stop button (the right end of the pill): the editor opens on the new workflow.
xdotool mousemove 1102 28 click 1 mousemove 1500 1000
shot 4.0 123-automation-editor
# The editor changes what replays: step 1 (the button's click) is dragged below step 2 by its
# handle, then switched off.
xdotool mousemove $(( wbx + 261 )) $(( wby + 140 )) mousedown 1
for dy in 40 80 120 160 185; do xdotool mousemove $(( wbx + 261 )) $(( wby + 140 + dy )); sleep 0.05; done
xdotool mouseup 1
sleep 0.8
xdotool mousemove $(( wbx + 1404 - 410 )) $(( wby + 325 )) click 1 mousemove 1500 1000
shot 1.2 124-automation-editor-reordered
# Back to the list: one card; then a replay into a fresh copy of the form somewhere else.
xdotool mousemove $(( wbx + 220 + 32 )) $(( wby + 44 + 34 )) click 1 mousemove 1500 1000
shot 1.5 125-automation-list
xdotool search --onlyvisible --name '^Tour form$' | while read -r w; do xdotool windowkill "$w"; done
sleep 0.5
fresh=$(form_window 1560 200)
# The first card's play button.
xdotool mousemove $(( wbx + wbw - 120 )) $(( wby + 44 + 124 )) click 1
# The notice stays two seconds: shoot as soon as the fresh window has the word.
for _ in $(seq 150); do grep -q '"hello"' "$work/form-1560-200.jsonl" 2>/dev/null && break; sleep 0.1; done
# (The button's click was switched off: the fresh window gets the word, not the click.)
shot 0.4 126-automation-replayed
echo "fresh window saw: $(tr '\n' ' ' < "$work/form-1560-200.jsonl")"
# The last step replays and the page says how it went.
shot 1.2 127-automation-replay-done
# The form windows go, so the blocks after this one start from a clean desktop.
xdotool search --onlyvisible --name '^Tour form$' | while read -r w; do xdotool windowkill "$w"; done
