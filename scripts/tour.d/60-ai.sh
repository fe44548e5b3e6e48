# Tour block "ai", sourced by scripts/tour; it starts from home (the launcher folded).
launcher
# The translator (streaming against the stand-in model service) and the Excel tool with a CSV
# file chosen in the file dialog by its path; both opened by typing a name and taking the
# first tool row.
printf '\xef\xbb\xbf月份,销量,备注\n1月,120,"新品上市, 首发"\n2月,180,春节\n3月,150,"说明 ""回落"""\n' >"$HOME/Documents/sales.csv"
open_tool 'AI fanyi'
xdotool mousemove 960 526 click 1
xdotool type --delay 40 'Zao shang hao, Kestrova!'
xdotool mousemove 645 617 click 1 mousemove 1500 900
shot 0.6 70-ai-translate-streaming
sheet 70-ai-translate-streaming 71-ai-translate-streaming-closeup
shot 4.0 72-ai-translate
sheet 72-ai-translate 73-ai-translate-closeup
open_tool 'Excel'
xdotool mousemove 690 433 click 1
sleep 2.0
xdotool type --delay 20 "$HOME/Documents/sales.csv"
xdotool key Return mousemove 1500 900
shot 2.0 78-excel
sheet 78-excel 79-excel-closeup
