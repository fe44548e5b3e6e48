# Tour block "tools", sourced by scripts/tour; it starts from home (the launcher folded).
launcher
# Every built-in tool has its own screen and every atom the reference backend serves has a
# form (the runner) and a page, so none of them shows the AI page; that page is left to a
# backend's atoms without either, which this backend does not have.

# The generator ("生成工具" in the app panel's sidebar): a sentence becomes a tool that the
# backend saves and serves; "立即体验" opens it in the browser tab.
xdotool mousemove 1290 286 click 1
sleep 0.8
xdotool mousemove 680 452 click 1
sleep 1.0
xdotool mousemove 960 481 click 1
xdotool type --delay 150 '帮我生成一个批量重命名文件的工具'
sleep 0.3
xdotool key Return mousemove 1500 900
# The catalogue lists the tool once the backend has announced it; the page loads from then on.
waitlog ks_ui_debug.log '"html_path"'
shot 1.0 36-tool-generator
sheet 36-tool-generator 37-tool-generator-closeup
xdotool mousemove 660 692 click 1 mousemove 1500 900
shot 6.0 38-tool-browser-page
sheet 38-tool-browser-page 39-tool-browser-page-closeup

# A backend tool with a registered form opens the runner: "zishu" finds 字数统计 by its pinyin.
open_tool 'zishu'
shot 0.5 40-tool-runner
sheet 40-tool-runner 41-tool-runner-closeup

# A request the backend routes to a tool with confidence opens that tool as a tab (typed in
# English: xdotool's Chinese typing drops and repeats characters when typed this fast).
xdotool mousemove 960 286 click 1 key ctrl+a BackSpace
sleep 0.5
xdotool type --delay 80 'please translate hello world'
sleep 0.3
xdotool key Return mousemove 1500 900
shot 2.0 42-tool-routed-request
sheet 42-tool-routed-request 43-tool-routed-request-closeup
