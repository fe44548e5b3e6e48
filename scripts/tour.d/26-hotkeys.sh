# Tour block "hotkeys", sourced by scripts/tour; it starts from home (the launcher folded).
# The settings page's further shortcuts: one held by another client shows taken, one recorded
# in the page works at once, and each opens its feature (a question to the assistant, voice
# input, OCR on a region).
hk_settings() { launcher; panel_tool 680 643; sleep 1.2; xdotool mousemove 665 458 click 1 mousemove 1500 900; sleep 0.8; }
hk_row() { xdotool mousemove 1000 $(( 455 + 54 * $1 )) click 1 mousemove 1500 900; sleep 0.6; }

# Never recorded, the voice, OCR and AI rows show their defaults and grab nothing.
hk_settings
shot 0.6 139-hotkeys-not-recorded
# "语音输入" (row 1) recorded as its default, Ctrl+Shift+S, is grabbed from now on. "截图OCR"
# (row 2, Ctrl+Shift+V, recorded) is held elsewhere while the row records again: Escape grabs
# the shortcut again and finds it taken. "AI 对话快捷键" (row 3) becomes Ctrl+Alt+J.
hk_row 1
xdotool key ctrl+shift+s
sleep 0.4
hk_row 2
xdotool key ctrl+shift+v
sleep 0.4
hk_row 2
python3 scripts/x11_hold_key.py Ctrl+Shift+V >"$work/hk-holder.out" 2>&1 &
hk_holder=$!
pids+=("$hk_holder")
sleep 1.0
xdotool key Escape
sleep 0.6
hk_row 3
xdotool key ctrl+alt+j
shot 1.0 140-hotkeys-rows
sheet 140-hotkeys-rows 140-hotkeys-rows-closeup
home
kill "$hk_holder" 2>/dev/null || true

# Ctrl+Alt+J: the launcher, and the text sent next goes to the assistant.
xdotool mousemove 1500 900 key ctrl+alt+j
shot 1.0 141-ai-hotkey-launcher
xdotool type --delay 60 'OCR'
xdotool key Return
shot 3.0 142-ai-hotkey-asked
home

# Ctrl+Shift+S ("语音输入"): the launcher listens as after the microphone button.
xdotool mousemove 1500 900 key ctrl+shift+s
shot 1.0 143-voice-hotkey
home

# The OCR shortcut, free again, recorded as Ctrl+Alt+O: it opens "OCR 识字" on the region drag.
hk_settings
hk_row 2
xdotool key ctrl+alt+o
sleep 0.6
home
xdotool mousemove 1500 900 key ctrl+alt+o
shot 2.0 144-ocr-hotkey-region
xdotool key Escape
sleep 0.5
# The defaults back for the blocks after this one.
hk_settings
hk_row 2
xdotool key ctrl+shift+v
sleep 0.4
hk_row 3
xdotool key ctrl+shift+a
sleep 0.4
home
