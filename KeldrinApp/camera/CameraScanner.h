#pragma once

#include "QrFrameAnalyzer.h"

#include <QObject>
#include <QPointer>
#include <QThread>
#include <QVideoSink>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QCamera;
class QCameraDevice;
class QMediaCaptureSession;

// The scan tab's camera. Threads:
// - GUI thread: start(), stop(), the `denied` and `hasCamera` properties, codeFound.
// - session thread: creating, starting and stopping the capture session, in call order, which
//   makes start and stop safe against each other.
// - analysis thread: QR detection; a frame that arrives while one is analysed is dropped.
class CameraController : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool denied READ denied NOTIFY deniedChanged)
    Q_PROPERTY(bool hasCamera READ hasCamera CONSTANT)
    Q_PROPERTY(QVideoSink* videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)

public:
    // Where the camera comes from: whether any exists, and the one to open now (null: none).
    struct Devices {
        bool any = false;
        std::function<QCameraDevice()> defaultInput;
        static Devices system();
    };

    explicit CameraController(QObject* parent = nullptr);
    explicit CameraController(QrFrameAnalyzer::Clock clock, QObject* parent = nullptr);
    CameraController(QrFrameAnalyzer::Clock clock, Devices devices, QObject* parent = nullptr);
    ~CameraController() override;

    bool denied() const { return m_denied; }
    // Without a video input no capture session is made: an idle test pattern would burn a core.
    bool hasCamera() const { return m_hasCamera; }
    QVideoSink* videoSink() const { return m_sink; }
    // The preview's sink: its frames are also what gets analysed. The session lets go of it as
    // soon as the sink's owner (the preview) goes, before the sink itself is torn down.
    void setVideoSink(QVideoSink* sink);
    // Whether the capture session holds a sink, and whether it was started: as the session thread sees them.
    bool sessionHasSink();
    bool sessionRunning();

    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();

    // A frame from the camera; any thread. Dropped while the previous one is being analysed.
    void offerFrame(const QVideoFrame& frame);

signals:
    void deniedChanged();
    void videoSinkChanged();
    // A QR text beginning with "otpauth", on the GUI thread; the same text at most every 4 s.
    void codeFound(const QString& text);

private:
    void setDenied();
    void startOnSessionThread();
    void stopOnSessionThread();
    void attachOnSessionThread(QVideoSink* sink);
    template <typename T>
    T readOnSessionThread(T (CameraController::*member)() const);
    QVideoSink* sessionSink() const { return m_sessionSink; }
    bool wantsRunning() const { return m_wantsRunning; }

    bool m_denied = false;
    bool m_hasCamera = false;
    std::function<QCameraDevice()> m_defaultInput;
    QPointer<QVideoSink> m_sink;
    QMetaObject::Connection m_ownerGone;

    QThread m_sessionThread;
    QThread m_analysisThread;
    QrFrameAnalyzer* m_analyzer = nullptr;     // lives on the analysis thread
    QObject* m_sessionContext = nullptr;       // lives on the session thread
    QCamera* m_camera = nullptr;               // session thread only
    QMediaCaptureSession* m_session = nullptr; // session thread only
    QVideoSink* m_sessionSink = nullptr;       // session thread only
    bool m_wantsRunning = false;               // session thread only: started on a device
};
