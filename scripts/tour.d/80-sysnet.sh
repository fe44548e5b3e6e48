# Tour block "sysnet", sourced by scripts/tour; it starts from home (the launcher folded).
launcher
# The system and network tools, each opened from the app panel (shots 60-69, 80-82). A local
# web server stands in for the internet: a picture and a file to download, a page to capture.
# It serves the file at about 4 MB/s, so that the download's progress can be seen.
mkdir -p "$work/site"
convert -size 320x200 gradient:'#4A90D9'-'#22D3EE' "$work/site/cover.png"
head -c 40000000 /dev/urandom >"$work/site/dataset.bin"
printf '<!doctype html><body style="font:48px sans-serif;margin:40px">Kestrova web shot<p style="font-size:24px">A local test page</p></body>' >"$work/site/page.html"
cat >"$work/site.py" <<'PY'
import http.server, os, sys, time
class Paced(http.server.SimpleHTTPRequestHandler):
    def copyfile(self, source, target):
        while True:
            chunk = source.read(64 * 1024)
            if not chunk:
                return
            target.write(chunk)
            time.sleep(0.016)
    def log_message(self, *args):
        pass
os.chdir(sys.argv[2])
http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), Paced).serve_forever()
PY
site_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 "$work/site.py" "$site_port" "$work/site" >"$work/site.log" 2>&1 & pids+=($!)
xdotool mousemove 960 286 click 1 key ctrl+a BackSpace
sleep 0.5
panel_tool 1040 621
shot 2.5 60-tool-process
sheet 60-tool-process 61-tool-process-closeup
panel_tool 862 621
shot 8.0 62-tool-performance
sheet 62-tool-performance 63-tool-performance-closeup
panel_tool 1218 560
shot 3.0 64-tool-ip-query
# The speed test: with no way out of this machine it says so in a sentence.
panel_tool 1218 501
xdotool mousemove 959 600 click 1 mousemove 1500 900
shot 8.0 65-tool-speed-test
panel_tool 862 560
xdotool mousemove 850 434 click 1
xdotool type --delay 20 "http://127.0.0.1:$site_port/cover.png"
xdotool key Return
sleep 1.0
xdotool type --delay 20 "http://127.0.0.1:$site_port/dataset.bin"
xdotool key Return mousemove 1500 900
shot 3.0 66-tool-download-progress
sheet 66-tool-download-progress 67-tool-download-progress-closeup
# Done: the real name, the size and the SHA-256 with its copy button.
shot 12.0 68-tool-download-done
sheet 68-tool-download-done 69-tool-download-done-closeup
panel_tool 1040 560
xdotool mousemove 850 434 click 1
xdotool type --delay 20 "http://127.0.0.1:$site_port/page.html"
xdotool mousemove 760 477 click 1
xdotool mousemove 850 434 click 1 key Return mousemove 1500 900
shot 6.0 80-tool-web-screenshot
sheet 80-tool-web-screenshot 81-tool-web-screenshot-closeup
# The PNG itself, from the target folder (the temporary folder by default).
cp "$work/ks_webshot.png" "$out/82-web-screenshot-png.png" 2>/dev/null && echo "saved $out/82-web-screenshot-png.png"
