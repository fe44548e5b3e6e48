import QtQuick
import Kestrova

// The vision tool: the AI tools' frame, whose input panel holds the image beside the question.
AiTextToolScreen {}
