# Tour block "launcher-settings", sourced by scripts/tour; it starts from home (the launcher
# folded). The launcher's settings page section by section, an editor refusing a value, a
# hotkey recorded and used at once, Ctrl+Space held by another client, the three lists and
# the workflow editor.
ls_sidebar() { panel_tool 680 "$1"; sleep 1.2; }            # the app panel's sidebar actions
ls_section() { xdotool mousemove 665 $(( 386 + 36 * $1 )) click 1 mousemove 1500 900; sleep 0.8; }
# The n-th tile under the section's first group header (0-based; tiles with a second line).
ls_row() { xdotool mousemove 1000 $(( 455 + 54 * $1 )) click 1 mousemove 1500 900; sleep 0.6; }
launcher
ls_sidebar 643
shot 0.5 120-settings-general
sheet 120-settings-general 120-settings-general-closeup
xdotool mousemove 1000 600 click 5 click 5 click 5 click 5 click 5 mousemove 1500 900
shot 0.6 121-settings-general-more
sheet 121-settings-general-more 121-settings-general-more-closeup
ls_section 1
shot 0.3 122-settings-model
sheet 122-settings-model 122-settings-model-closeup
ls_section 3
shot 0.3 123-settings-theme
sheet 123-settings-theme 123-settings-theme-closeup
ls_section 4
shot 0.3 124-settings-about
sheet 124-settings-about 124-settings-about-closeup
# "温度" refuses 3.5 with its message.
ls_section 1
ls_row 5
xdotool key ctrl+a
xdotool type --delay 60 '3.5'
xdotool key Return
shot 0.6 125-settings-temperature-refused
sheet 125-settings-temperature-refused 125-settings-temperature-refused-closeup
# "取消" (Escape would fold the launcher, as everywhere in it).
xdotool mousemove 1126 617 click 1 mousemove 1500 900
sleep 0.4

# Another client takes Ctrl+Space while the row records (the launcher has let go of it then);
# Escape keeps Ctrl+Space, which is grabbed again and found taken.
ls_section 2
ls_row 0
python3 scripts/x11_hold_key.py Ctrl+Space >"$work/holder.out" 2>&1 &
holder=$!
pids+=("$holder")
sleep 1.0
xdotool key Escape
shot 1.2 126-settings-hotkey-taken
sheet 126-settings-hotkey-taken 126-settings-hotkey-taken-closeup
# The keyboard observer still opens the launcher at Space key-up (Space let go before Ctrl,
# as the fallback wants).
ls_fallback() { xdotool mousemove 1500 900 keydown ctrl+space; sleep 0.1; xdotool keyup space; sleep 0.05; xdotool keyup ctrl; sleep 1.0; }
home
ls_fallback
shot 0.5 127-fallback-opens-launcher
home
kill "$holder" 2>/dev/null || true

# Ctrl+Alt+K recorded in the page opens the launcher at once, no restart (and takes the grabs
# back now that the other client is gone).
ls_fallback
ls_sidebar 643
ls_section 2
ls_row 0
shot 0.3 128-settings-hotkey-recording
sheet 128-settings-hotkey-recording 128-settings-hotkey-recording-closeup
xdotool key ctrl+alt+k
shot 0.8 129-settings-hotkey-recorded
sheet 129-settings-hotkey-recorded 129-settings-hotkey-recorded-closeup
home
xdotool key ctrl+alt+k
shot 1.5 130-ctrl-alt-k-opens-launcher
# Back to Ctrl+Space for the blocks after this one.
ls_sidebar 643
ls_section 2
ls_row 0
xdotool key ctrl+space
sleep 0.8
home

# The workflow editor: a name, three tools from the grouped menu, then "保存"; the saved
# template shows in the pipelines list.
wf_add() { xdotool mousemove 960 464 click 1; sleep 0.6; xdotool mousemove 900 "$1" click 1 mousemove 1500 900; sleep 0.4; }
launcher
ls_sidebar 516
shot 0.5 131-workflow-empty
sheet 131-workflow-empty 131-workflow-empty-closeup
xdotool mousemove 960 422 click 1
xdotool type --delay 60 'daily-report'
xdotool mousemove 960 464 click 1 mousemove 1500 900
shot 0.6 132-workflow-menu
sheet 132-workflow-menu 132-workflow-menu-closeup
xdotool mousemove 900 531 click 1 mousemove 1500 900
sleep 0.4
wf_add 595
wf_add 683
shot 0.5 133-workflow-steps
sheet 133-workflow-steps 133-workflow-steps-closeup
xdotool mousemove 1279 380 click 1 mousemove 1500 900
shot 1.0 134-workflow-saved
home

# The three lists.
launcher
ls_sidebar 611
shot 1.0 135-list-skills
sheet 135-list-skills 135-list-skills-closeup
home
launcher
ls_sidebar 580
shot 1.0 136-list-pipelines
sheet 136-list-pipelines 136-list-pipelines-closeup
home
launcher
ls_sidebar 548
shot 1.0 137-list-automation
sheet 137-list-automation 137-list-automation-closeup
