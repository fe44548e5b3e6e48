# Tour block "chat", sourced by scripts/tour; it starts from home (the launcher folded).
# A question from the launcher: the reply streams into the capsule's pill, and a click on the
# pill opens it as a card, its Markdown drawn.
xdotool mousemove 1500 900 key ctrl+space
sleep 1.0
xdotool type --delay 60 'what is 2+2'
xdotool key Return
waitlog ks_debug.log '"done":false'
shot 1.5 19-answer-streaming
crop 19-answer-streaming 20-answer-streaming-closeup
waitlog ks_debug.log '"done":true'
sleep 1.0
xdotool mousemove 960 28 click 1
shot 1.5 21-answer-card
card 21-answer-card 22-answer-card-closeup
# The cross folds it back into the line.
xdotool mousemove 1140 26 click 1 mousemove 1500 900
sleep 1.0

# A shell command asked for in chat: the capsule asks first, counting down to a denial.
xdotool key ctrl+space
sleep 1.0
xdotool type --delay 60 '$ ls -l ~/Documents'
xdotool key Return
waitlog ks_debug.log '"type":"confirm"'
shot 1.5 23-confirm-card
card 23-confirm-card 24-confirm-card-closeup
# "允许": the command runs and its output comes back as the reply.
xdotool mousemove 1092 482 click 1 mousemove 1500 900
waitlog ks_debug.log '退出码'
sleep 1.5
xdotool mousemove 960 28 click 1 mousemove 1500 900
shot 1.5 25-command-reply-card
card 25-command-reply-card 26-command-reply-card-closeup
xdotool mousemove 1140 26 click 1 mousemove 1500 900
sleep 1.0
