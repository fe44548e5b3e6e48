# Tour block "matcher", sourced by scripts/tour; it starts from home (the launcher folded).

# Tools and quick entries found through the matcher: the document summary by its pinyin
# initials and by the pinyin of its last word, a quick entry by its pinyin, each with the
# matched characters bold; then Enter on "zongjie", which opens the tool rather than asking
# the assistant.
launcher
xdotool type --delay 60 wdzj
shot 1.5 m1-matcher-summary-initials
sheet m1-matcher-summary-initials m2-matcher-summary-initials-closeup
xdotool key ctrl+a BackSpace
xdotool type --delay 60 zongjie
shot 1.5 m3-matcher-summary-pinyin
sheet m3-matcher-summary-pinyin m4-matcher-summary-pinyin-closeup
xdotool key ctrl+a BackSpace
xdotool type --delay 60 jineng
shot 1.5 m5-matcher-quick-entry
sheet m5-matcher-quick-entry m6-matcher-quick-entry-closeup
xdotool key ctrl+a BackSpace
xdotool type --delay 60 zongjie
sleep 1.5
xdotool key Return
shot 2.0 m7-matcher-enter-opens-summary
sheet m7-matcher-enter-opens-summary m8-matcher-enter-opens-summary-closeup
# "Excel" names the Excel tool; "AI 表格" is found only by its description, below it and plain.
xdotool mousemove 960 286 click 1 key ctrl+a BackSpace
sleep 0.5
xdotool type --delay 60 Excel
shot 1.5 m9-matcher-excel
sheet m9-matcher-excel m10-matcher-excel-closeup
xdotool key Return
shot 2.0 m11-matcher-enter-opens-excel
sheet m11-matcher-enter-opens-excel m12-matcher-enter-opens-excel-closeup
