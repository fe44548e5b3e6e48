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

# Picks one file in the open file dialog by typing its path.
pick_path() { sleep 2.0; xdotool type --delay 20 "$1"; xdotool key Return mousemove 1500 900; }
# From home: opens tool $1, chooses file $4 with the button at $2 $3, runs it with the one at $5 $6.
run_on_file() {
  home
  launcher
  open_tool "$1"
  xdotool mousemove "$2" "$3" click 1
  pick_path "$4"
  sleep 1.5
  xdotool mousemove "$5" "$6" click 1 mousemove 1500 900
}

# Writing: a request typed in the input, the email type chosen, "生成".
home
launcher
open_tool 'AI xiezuo'
xdotool mousemove 961 433 click 1
xdotool mousemove 959 514 click 1
xdotool type --delay 40 'Project delay notice to a client, two weeks later'
xdotool mousemove 645 603 click 1 mousemove 1500 900
shot 4.0 74-ai-write
sheet 74-ai-write 74-ai-write-closeup

# Sheet analysis: the sales CSV read through "读取表格文件", then "分析" in the default mode.
run_on_file 'AI biaoge' 974 435 "$HOME/Documents/sales.csv" 645 607
shot 4.0 75-ai-sheet
sheet 75-ai-sheet 75-ai-sheet-closeup

# Document summary of a PDF of several pages that LibreOffice writes here from a long text: three
# pieces summarised one by one ("第 n/m 段"), then together.
report=$HOME/Documents/quarterly-report.txt
python3 - "$report" <<'PY'
import sys
topics = ["预算", "发布", "评审", "招聘", "采购", "培训"]
lines = ["季度项目报告", ""]
for i in range(1, 101):
    t = topics[i % len(topics)]
    lines += [f"第{i}节 {t}进展。本节记录项目在{t}方面的进展：春季会议批准了年度预算，产品发布因关键部件"
              "到货延迟推迟到五月，下次评审定在发布前一周。各小组按周同步进度，风险已登记并有专人跟进，"
              "所需资源已经落实，后续安排按计划推进，负责人将在周会上汇报完成情况与遗留问题。", ""]
open(sys.argv[1], "w", encoding="utf-8").write("\n".join(lines))
PY
timeout 120 soffice -env:UserInstallation="file://$TMPDIR/lo-tour-profile" --headless --convert-to pdf \
  --outdir "$HOME/Documents" "$report" >"$TMPDIR/soffice.log" 2>&1 || echo "soffice failed" >&2
home
launcher
# Pinyin typed without the space: the matcher reads a space in the query as one in the name.
open_tool 'wendangzongjie'
xdotool mousemove 914 435 click 1
pick_path "$HOME/Documents/quarterly-report.pdf"
shot 3.0 76-ai-summary-loaded
xdotool mousemove 645 657 click 1 mousemove 1500 900
shot 1.2 76-ai-summary-progress
sheet 76-ai-summary-progress 76-ai-summary-progress-closeup
shot 8.0 76-ai-summary
sheet 76-ai-summary 76-ai-summary-closeup

# Vision: a card drawn here with ImageMagick, no question (the tool asks for a description).
card_png=$HOME/Pictures/qingsuo-card.png
convert -size 800x500 gradient:'#1E4FA8'-'#4A90D9' -font Noto-Sans-CJK-SC-Bold -fill white \
  -pointsize 150 -gravity center -annotate +0-40 '青梭' -pointsize 40 -annotate +0+110 'Kestrova 2026' \
  "$card_png"
run_on_file 'AI shijue' 701 480 "$card_png" 645 567
shot 4.0 77-ai-vision
sheet 77-ai-vision 77-ai-vision-closeup
