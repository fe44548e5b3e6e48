import QtQuick
import Kestrova

// "复制", and "已复制" for a moment after a copy (the view model's CopyFeedback).
ToolTextButton {
    property var copier: null
    text: copier && copier.copied ? texts.cardCopied : texts.cardCopy
}
