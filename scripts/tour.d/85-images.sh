# Tour block "images", sourced by scripts/tour; it starts from home (the launcher folded).
# The image tools (shots 80-89) on pictures made here with ImageMagick: a large photo-like
# JPEG, a JPEG already saved at low quality (compressing it again would grow it: "已是最优"),
# a PNG with transparency, and a text file named .png.
pics=$HOME/Pictures/tour
mkdir -p "$pics"
convert -size 2400x1600 plasma:'#3A7BD5'-'#F5C26B' -blur 0x1 -quality 96 "$pics/photo.jpg"
convert -size 900x600 gradient:'#2C5364'-'#A8E063' -quality 40 "$pics/small_q40.jpg"
convert -size 640x400 xc:none -fill '#4A90D9' -draw 'roundrectangle 40,40 600,360 40,40' \
  -fill white -font DejaVu-Sans-Bold -pointsize 72 -gravity center -annotate +0+0 'LOGO' "$pics/logo.png"
echo "not a picture" >"$pics/notes.png"

# Chooses files in the open file dialog: the folder first, then the names, quoted.
pick_in_dialog() {
  local folder=$1; shift
  sleep 2.0
  xdotool type --delay 20 "$folder/"
  xdotool key Return
  sleep 0.8
  local names=""
  for n in "$@"; do names+="\"$n\" "; done
  xdotool type --delay 20 "$names"
  xdotool key Return mousemove 1500 900
}
# Scrolls the tool screen under the pointer by n wheel steps (down, or up when negative).
scroll_tool() {
  local button=5 n=$1
  [ "$n" -lt 0 ] && { button=4; n=$(( -n )); }
  xdotool mousemove 960 600 click --repeat "$n" --delay 60 "$button" mousemove 1500 900
  sleep 0.6
}

launcher
# Compression: four files at once; the photo shrinks, the low-quality JPEG stays as it was
# ("已是最优"), the PNG becomes a JPEG on white, the text file gets one line.
open_tool 'tupianyasuo'
xdotool mousemove 960 480 click 1
pick_in_dialog "$pics" photo.jpg small_q40.jpg logo.png notes.png
shot 1.5 80-compress-loaded
sheet 80-compress-loaded 81-compress-loaded-closeup
scroll_tool 10
xdotool mousemove 680 445 click 1 mousemove 1500 900
for _ in $(seq 60); do [ "$(find "$TMPDIR/kestrova_compress" -name "*_compressed.jpg" 2>/dev/null | wc -l)" -ge 3 ] && break; sleep 0.5; done
shot 2.0 82-compress-result
sheet 82-compress-result 83-compress-result-closeup
home

launcher
# Cropping: the rectangle with its handles, a corner dragged, then turned by 90° with 16:9,
# and saved.
open_tool 'tupiancaijian'
xdotool mousemove 960 480 click 1
pick_in_dialog "$pics" photo.jpg
sleep 1.5
xdotool mousemove 1170 739 mousedown 1
for step in 1150 1120 1090 1060 1050; do xdotool mousemove "$step" $(( 739 - (1170 - step) * 2 / 3 )); sleep 0.1; done
xdotool mouseup 1 mousemove 1500 900
shot 0.8 84-crop-dragged
sheet 84-crop-dragged 84-crop-dragged-closeup
scroll_tool 10
xdotool mousemove 707 482 click 1
sleep 0.3
xdotool mousemove 830 416 click 1 mousemove 1500 900
shot 0.8 85-crop-options
sheet 85-crop-options 85-crop-options-closeup
scroll_tool -10
shot 0.5 86-crop-rotated
sheet 86-crop-rotated 86-crop-rotated-closeup
scroll_tool 10
xdotool mousemove 664 751 click 1 mousemove 1500 900
sleep 2.0
scroll_tool 10
shot 0.5 87-crop-result
sheet 87-crop-result 87-crop-result-closeup
home

launcher
# Watermark: two pictures, the text mark in a large size, tiled, the preview, then the saved
# results.
open_tool 'jiashuiyin'
xdotool mousemove 960 480 click 1
pick_in_dialog "$pics" photo.jpg logo.png
sleep 1.0
xdotool mousemove 960 641 click 1 key ctrl+a
xdotool type --delay 40 'Kestrova 2026'
xdotool mousemove 1500 900
scroll_tool 1
# Blue, and the largest size: the mark is drawn in the picture's own pixels.
xdotool mousemove 830 720 click 1
xdotool mousemove 1280 763 click 1 mousemove 1500 900
shot 1.0 88-watermark-options
sheet 88-watermark-options 88-watermark-options-closeup
scroll_tool 10
xdotool mousemove 852 371 click 1 mousemove 1500 900
shot 1.0 89-watermark-preview
sheet 89-watermark-preview 89-watermark-preview-closeup
xdotool mousemove 679 751 click 1 mousemove 1500 900
sleep 3.0
scroll_tool 10
shot 0.5 89-watermark-result
sheet 89-watermark-result 89-watermark-result-closeup

# The same two pictures with the logo as an image mark instead of the text.
scroll_tool -20
xdotool mousemove 706 574 click 1 mousemove 1500 900
sleep 0.8
xdotool mousemove 960 658 click 1
pick_in_dialog "$pics" logo.png
shot 1.0 89-watermark-image-mark
sheet 89-watermark-image-mark 89-watermark-image-mark-closeup
scroll_tool 20
shot 1.0 89-watermark-image-preview
sheet 89-watermark-image-preview 89-watermark-image-preview-closeup
xdotool mousemove 679 575 click 1 mousemove 1500 900
sleep 3.0
scroll_tool 10
shot 0.5 89-watermark-image-result
sheet 89-watermark-image-result 89-watermark-image-result-closeup
