# Tour block "launcher", sourced by scripts/tour; it starts from home (the launcher folded).

# The launcher by keyboard and with the desktop: a file made after start, a name found by its
# pinyin initials, a web address handed to the desktop's opener, an application started from
# its desktop entry, and Tab to the apps button (focus ring), Enter, arrows, Enter.
echo tour >"$HOME/Documents/fresh_tour_notes.txt"
sleep 1
xdotool mousemove 1500 900 key ctrl+space
sleep 1.0
xdotool type --delay 60 fresh_tour
shot 1.5 27-launcher-new-file
sheet 27-launcher-new-file 28-launcher-new-file-closeup
xdotool key ctrl+a BackSpace
xdotool type --delay 60 jdbg
shot 1.5 29-launcher-pinyin
sheet 29-launcher-pinyin 30-launcher-pinyin-closeup
xdotool key ctrl+a BackSpace
xdotool type --delay 40 'https://example.org'
shot 1.5 31-launcher-web-address
sheet 31-launcher-web-address 32-launcher-web-address-closeup
xdotool key Return
sleep 1.5
if grep -q 'https://example.org' "$work/opener.log" 2>/dev/null; then echo "opener called: $(cat "$work/opener.log")"; else echo "opener NOT called" >&2; fi
xterms_before=$(pgrep -x xterm | sort || true)
xdotool mousemove 1500 900 key ctrl+space
sleep 1.0
xdotool type --delay 60 xterm
shot 1.5 33-launcher-application
sheet 33-launcher-application 34-launcher-application-closeup
xdotool key Return
sleep 2.0
# The xterm this started, by its process id: other xterms of the machine are left alone.
started_xterms=$(comm -13 <(printf '%s\n' "$xterms_before") <(pgrep -x xterm | sort || true) | grep . || true)
if [ -n "$started_xterms" ]; then echo "xterm started: $started_xterms"; else echo "xterm NOT started" >&2; fi
for p in $started_xterms; do kill "$p" 2>/dev/null || true; done
sleep 0.5
xdotool mousemove 1500 900 key ctrl+space
sleep 1.0
xdotool key Tab Tab Tab
shot 0.8 35-launcher-tab-focus
convert "$out/35-launcher-tab-focus.png" -crop 780x110+570+226 +repage "$out/36-launcher-tab-focus-closeup.png" \
  && echo "saved $out/36-launcher-tab-focus-closeup.png"
xdotool key Return
sleep 0.8
xdotool key Right
shot 0.8 37-launcher-panel-keyboard
sheet 37-launcher-panel-keyboard 38-launcher-panel-keyboard-closeup
xdotool key Return
shot 1.0 39-launcher-tool-by-keyboard
sheet 39-launcher-tool-by-keyboard 40-launcher-tool-by-keyboard-closeup
xdotool key Escape
sleep 0.5
xdotool key Escape
sleep 1.0

# The launcher: the global hotkey shows the 720 x 64 bar a quarter of the way down the screen.
xdotool mousemove 1500 900 key ctrl+space
shot 1.0 11-launcher-home
convert "$out/11-launcher-home.png" -crop 780x110+570+226 +repage "$out/12-launcher-home-closeup.png" \
  && echo "saved $out/12-launcher-home-closeup.png"
xdotool type --delay 80 report
xdotool mousemove 1500 900
shot 1.5 13-launcher-search
sheet 13-launcher-search 14-launcher-search-closeup
# Emptying the field returns home (Escape would also reach the host's collapse hotkey); the
# apps button opens the panel of all tools.
xdotool key ctrl+a BackSpace
sleep 0.8
xdotool mousemove 1290 286 click 1 mousemove 1500 900
shot 1.0 15-launcher-app-panel
sheet 15-launcher-app-panel 16-launcher-app-panel-closeup
# Two tool cards of the panel, opened one after the other, stand as tabs under the bar.
xdotool mousemove 870 386 click 1
sleep 0.8
xdotool mousemove 1290 286 click 1
sleep 0.8
xdotool mousemove 1230 386 click 1 mousemove 1500 900
shot 1.0 17-launcher-tool-tab
sheet 17-launcher-tool-tab 18-launcher-tool-tab-closeup
