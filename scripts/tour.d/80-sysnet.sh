# Tour block "sysnet", sourced by scripts/tour; it starts from home (the launcher folded).
launcher
# The system and network tools, each opened from the app panel (shots 60-69). A local web
# server stands in for the internet: a picture and a large file to download, a page to capture.
mkdir -p "$work/site"
convert -size 320x200 gradient:'#4A90D9'-'#22D3EE' "$work/site/cover.png"
head -c 64000000 /dev/zero >"$work/site/dataset.bin"
printf '<!doctype html><body style="font:48px sans-serif;margin:40px">Kestrova web shot<p style="font-size:24px">A local test page</p></body>' >"$work/site/page.html"
site_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$site_port" --bind 127.0.0.1 --directory "$work/site" >"$work/site.log" 2>&1 & pids+=($!)
xdotool mousemove 960 286 click 1 key ctrl+a BackSpace
sleep 0.5
panel_tool 1040 621
shot 2.5 60-tool-process
sheet 60-tool-process 61-tool-process-closeup
panel_tool 862 621
shot 4.5 62-tool-performance
sheet 62-tool-performance 63-tool-performance-closeup
panel_tool 1218 560
shot 3.0 64-tool-ip-query
panel_tool 1218 501
xdotool mousemove 960 680 click 1 mousemove 1500 900
shot 1.5 65-tool-speed-test
panel_tool 862 560
xdotool mousemove 850 434 click 1
xdotool type --delay 20 "http://127.0.0.1:$site_port/cover.png"
xdotool key Return
sleep 1.0
xdotool type --delay 20 "http://127.0.0.1:$site_port/dataset.bin"
xdotool key Return mousemove 1500 900
shot 3.0 66-tool-download
sheet 66-tool-download 67-tool-download-closeup
panel_tool 1040 560
xdotool mousemove 850 434 click 1
xdotool type --delay 20 "http://127.0.0.1:$site_port/page.html"
xdotool mousemove 760 477 click 1
xdotool mousemove 850 434 click 1 key Return mousemove 1500 900
shot 6.0 68-tool-web-screenshot
sheet 68-tool-web-screenshot 69-tool-web-screenshot-closeup
