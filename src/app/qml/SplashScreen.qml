import QtQuick
import QtQuick.Shapes
import Kestrova

// Start-up overlay: fades in, fades out from 900 ms (or on a tap), reports done at 1400 ms.
Item {
    id: splash
    signal done()

    SplashController {
        id: controller
        onDone: splash.done()
    }

    // The timings count from the moment the splash is really on screen.
    readonly property bool onScreen: Window.window !== null && Window.window.visible
    onOnScreenChanged: if (onScreen) controller.start()
    Component.onCompleted: if (onScreen) controller.start()

    opacity: controller.fadingOut ? 0 : 1
    Behavior on opacity {
        NumberAnimation { duration: controller.fadeOutMs; easing.type: Easing.OutCubic }
    }

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeWidth: 0
            strokeColor: "transparent"
            fillGradient: RadialGradient {
                centerX: splash.width / 2; centerY: splash.height / 2
                centerRadius: Math.max(splash.width, splash.height) * 0.7
                focalX: centerX; focalY: centerY
                GradientStop { position: 0.0; color: AppTheme.splashCentre }
                GradientStop { position: 1.0; color: AppTheme.splashEdge }
            }
            startX: 0; startY: 0
            PathLine { x: splash.width; y: 0 }
            PathLine { x: splash.width; y: splash.height }
            PathLine { x: 0; y: splash.height }
            PathLine { x: 0; y: 0 }
        }
    }

    Column {
        id: content
        anchors.centerIn: parent
        spacing: 18
        opacity: 0
        Component.onCompleted: opacity = 1
        Behavior on opacity { NumberAnimation { duration: controller.fadeInMs } }

        Item {
            width: 72
            height: 72
            anchors.horizontalCenter: parent.horizontalCenter
            Shape {
                id: ring
                anchors.fill: parent
                ShapePath {
                    strokeColor: AppTheme.accent
                    strokeWidth: 5
                    fillColor: "transparent"
                    capStyle: ShapePath.RoundCap
                    PathAngleArc {
                        centerX: 36; centerY: 36; radiusX: 30; radiusY: 30
                        startAngle: 0; sweepAngle: 270
                    }
                }
                RotationAnimation on rotation {
                    from: 0; to: 360; duration: 1000; loops: Animation.Infinite
                }
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: texts.splashTitle
            color: AppTheme.splashTitle
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.fontSplashTitle
            font.letterSpacing: 4
            font.bold: true
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: texts.splashTagline
            color: AppTheme.splashTagline
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.fontSplashTagline
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: controller.tap()
        Accessible.name: texts.splashDismiss
        Accessible.role: Accessible.Button
    }
}
