import QtQuick
import Keldrin
import Keldrin.Camera

// The live camera picture with its viewfinder. The camera runs while this view exists.
Item {
    id: scanner
    signal codeFound(string text)
    clip: true

    CameraController {
        id: camera
        videoSink: preview.videoSink
        onCodeFound: (text) => scanner.codeFound(text)
    }
    Component.onCompleted: camera.start()
    Component.onDestruction: camera.stop()

    Rectangle { anchors.fill: parent; color: Theme.cameraGround }

    CameraPreview {
        id: preview
        objectName: "cameraPreview"
        anchors.fill: parent
        visible: !camera.denied
    }

    // A guide only: detection looks at the whole picture.
    Rectangle {
        objectName: "viewfinder"
        anchors.centerIn: parent
        visible: !camera.denied && camera.hasCamera
        width: 168
        height: 168
        radius: Theme.frameRadius
        color: "transparent"
        border.width: 2
        border.color: Theme.withAlpha(Theme.overCamera, 0.9)
    }

    // Without a camera there is no picture to wait for: say so.
    Column {
        objectName: "noCamera"
        anchors.centerIn: parent
        visible: !camera.hasCamera && !camera.denied
        spacing: 8
        Icon { anchors.horizontalCenter: parent.horizontalCenter; name: "video.slash"; size: 24; color: Theme.withAlpha(Theme.overCamera, 0.6) }
        ReadText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "未找到摄像头"
            font.pointSize: Theme.pt(12)
            color: Theme.withAlpha(Theme.overCamera, 0.85)
        }
        ReadText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "可以改用截图、链接或手动添加"
            font.pointSize: Theme.pt(10)
            color: Theme.withAlpha(Theme.overCamera, 0.7)
        }
    }

    Column {
        objectName: "cameraDenied"
        anchors.centerIn: parent
        visible: camera.denied
        spacing: 8
        Icon { anchors.horizontalCenter: parent.horizontalCenter; name: "video.slash"; size: 24; color: Theme.withAlpha(Theme.overCamera, 0.6) }
        ReadText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "无法访问摄像头"
            font.pointSize: Theme.pt(12)
            color: Theme.withAlpha(Theme.overCamera, 0.85)
        }
        ReadText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "请在系统设置中允许 Keldrin 使用摄像头"
            font.pointSize: Theme.pt(10)
            color: Theme.withAlpha(Theme.overCamera, 0.7)
        }
    }

    // Rounded corners in the sheet's own colour, then the edge.
    RoundedCorners {
        anchors.fill: parent
        outside: Theme.canvas
        edge: Theme.hairline
        radius: Theme.cardRadius
    }
}
