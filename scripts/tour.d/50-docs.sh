# Tour block "docs", sourced by scripts/tour; it starts from home (the launcher folded).
launcher
# The document tools (shots 90-99). OCR: "框选识字" freezes the screen, a rectangle dragged over
# the launcher's own header reads its text; "截图识字" reads the whole screen three seconds on.
xdotool mousemove 1290 286 click 1
sleep 0.8
xdotool mousemove 860 441 click 1 mousemove 1500 900
shot 1.0 90-ocr-screen
xdotool mousemove 770 430 click 1
sleep 1.5
xdotool mousemove 655 364
sleep 0.3
xdotool mousedown 1
for step in 700 800 900 1010; do xdotool mousemove "$step" 416; sleep 0.1; done
shot 0.3 91-ocr-region-drag
xdotool mouseup 1 mousemove 1500 900
shot 12.0 92-ocr-region-result
sheet 92-ocr-region-result 93-ocr-region-result-closeup
xdotool mousemove 674 430 click 1 mousemove 1500 900
shot 1.0 94-ocr-countdown
shot 20.0 95-ocr-whole-screen-result
sheet 95-ocr-whole-screen-result 96-ocr-whole-screen-result-closeup
# PDF to Word: a PDF chosen in the file dialog (its path typed), converted by LibreOffice on its
# private profile; the card names the .docx written beside it.
pdf=$HOME/Documents/tour-report.pdf
printf '%s\n' '%PDF-1.4' '1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj' \
  '2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj' \
  '3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 400 200]/Contents 4 0 R/Resources<</Font<</F1 5 0 R>>>>>>endobj' \
  '4 0 obj<</Length 48>>stream' 'BT /F1 18 Tf 20 100 Td (Kestrova tour report) Tj ET' 'endstream endobj' \
  '5 0 obj<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>endobj' 'trailer<</Root 1 0 R>>' '%%EOF' >"$pdf"
xdotool mousemove 1290 286 click 1
sleep 0.8
xdotool mousemove 1040 441 click 1 mousemove 1500 900
sleep 1.0
xdotool mousemove 960 445 click 1
sleep 2.0
xdotool type --delay 30 "$pdf"
xdotool key Return mousemove 1500 900
shot 1.5 97-pdf2word-chosen
xdotool mousemove 680 504 click 1 mousemove 1500 900
for _ in $(seq 240); do [ -s "$HOME/Documents/tour-report.docx" ] && break; sleep 1; done
shot 1.5 98-pdf2word-result
sheet 98-pdf2word-result 99-pdf2word-result-closeup
