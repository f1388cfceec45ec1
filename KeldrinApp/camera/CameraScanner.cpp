#include "CameraScanner.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMetaObject>

#include <cerrno>
#include <unistd.h>

namespace {

// No permission prompt exists on a plain desktop: a device node we may not open is a refusal.
bool deviceRefused(const QCameraDevice& device)
{
    const QByteArray id = device.id();
    if (!id.startsWith("/dev/"))
        return false;
    return ::access(id.constData(), R_OK | W_OK) != 0 && errno == EACCES;
}

}  // namespace

CameraController::Devices CameraController::Devices::system()
{
    return {!QMediaDevices::videoInputs().isEmpty(), &QMediaDevices::defaultVideoInput};
}

CameraController::CameraController(QObject* parent) : CameraController(&KeldrinCore::Date::now, parent) {}

CameraController::CameraController(QrFrameAnalyzer::Clock clock, QObject* parent)
    : CameraController(std::move(clock), Devices::system(), parent)
{
}

CameraController::CameraController(QrFrameAnalyzer::Clock clock, Devices devices, QObject* parent)
    : QObject(parent), m_hasCamera(devices.any), m_defaultInput(std::move(devices.defaultInput))
{
    m_sessionThread.setObjectName(QStringLiteral(KELDRIN_APP_ID ".camera.session"));
    m_analysisThread.setObjectName(QStringLiteral(KELDRIN_APP_ID ".camera.video"));

    m_analyzer = new QrFrameAnalyzer(std::move(clock));
    m_analyzer->moveToThread(&m_analysisThread);
    connect(&m_analysisThread, &QThread::finished, m_analyzer, &QObject::deleteLater);
    // Queued: found() comes from the analysis thread, codeFound goes out on this one.
    connect(m_analyzer, &QrFrameAnalyzer::found, this, &CameraController::codeFound, Qt::QueuedConnection);

    m_sessionContext = new QObject;
    m_sessionContext->moveToThread(&m_sessionThread);
    connect(&m_sessionThread, &QThread::finished, m_sessionContext, &QObject::deleteLater);

    m_analysisThread.start();
    m_sessionThread.start();
}

CameraController::~CameraController()
{
    QMetaObject::invokeMethod(
        m_sessionContext,
        [this] {
            delete m_camera;
            delete m_session;
            m_camera = nullptr;
            m_session = nullptr;
        },
        Qt::BlockingQueuedConnection);
    m_sessionThread.quit();
    m_analysisThread.quit();
    m_sessionThread.wait();
    m_analysisThread.wait();
}

void CameraController::setVideoSink(QVideoSink* sink)
{
    if (m_sink == sink)
        return;
    if (m_sink)
        disconnect(m_sink, nullptr, this, nullptr);
    disconnect(m_ownerGone);
    m_sink = sink;
    if (sink) {
        // Direct: frames arrive on the media backend's thread and only pass a flag here.
        connect(sink, &QVideoSink::videoFrameChanged, this, &CameraController::offerFrame, Qt::DirectConnection);
        // A QObject announces its end before it deletes its children, so the preview's going is
        // the last moment at which its sink is still whole; the sink's own signal comes too late.
        QObject* owner = sink->parent() ? sink->parent() : sink;
        m_ownerGone = connect(owner, &QObject::destroyed, this, [this] { setVideoSink(nullptr); }, Qt::DirectConnection);
    }
    // Blocking: once this returns, the session never reaches a sink that is no longer set.
    QMetaObject::invokeMethod(m_sessionContext, [this, sink] { attachOnSessionThread(sink); },
                              Qt::BlockingQueuedConnection);
    emit videoSinkChanged();
}

void CameraController::attachOnSessionThread(QVideoSink* sink)
{
    m_sessionSink = sink;
    if (m_session)
        m_session->setVideoSink(sink);
}

template <typename T>
T CameraController::readOnSessionThread(T (CameraController::*member)() const)
{
    T value{};
    QMetaObject::invokeMethod(m_sessionContext, [&] { value = (this->*member)(); }, Qt::BlockingQueuedConnection);
    return value;
}

bool CameraController::sessionHasSink() { return readOnSessionThread(&CameraController::sessionSink) != nullptr; }

bool CameraController::sessionRunning() { return readOnSessionThread(&CameraController::wantsRunning); }

void CameraController::offerFrame(const QVideoFrame& frame)
{
    if (m_analyzer->busy().exchange(true))
        return;
    QMetaObject::invokeMethod(m_analyzer, "analyze", Qt::QueuedConnection, Q_ARG(QVideoFrame, frame));
}

void CameraController::start()
{
    if (!m_hasCamera || m_denied)
        return;
    QMetaObject::invokeMethod(m_sessionContext, [this] { startOnSessionThread(); });
}

void CameraController::stop()
{
    QMetaObject::invokeMethod(m_sessionContext, [this] { stopOnSessionThread(); });
}

void CameraController::startOnSessionThread()
{
    if (m_wantsRunning)
        return;
    // Running only once a device is there: a start that found none must not stop the next one.
    const QCameraDevice device = m_defaultInput ? m_defaultInput() : QCameraDevice();
    if (device.isNull())
        return;
    if (deviceRefused(device)) {
        QMetaObject::invokeMethod(this, &CameraController::setDenied);
        return;
    }
    m_wantsRunning = true;
    if (!m_session) {
        m_session = new QMediaCaptureSession;
        m_camera = new QCamera(device);
        m_session->setCamera(m_camera);
        QObject::connect(m_camera, &QCamera::errorOccurred, m_sessionContext, [this, device](QCamera::Error error) {
            if (error != QCamera::NoError && deviceRefused(device))
                QMetaObject::invokeMethod(this, &CameraController::setDenied);
        });
        m_session->setVideoSink(m_sessionSink);
    }
    m_camera->start();
}

void CameraController::stopOnSessionThread()
{
    m_wantsRunning = false;
    if (m_camera && m_camera->isActive())
        m_camera->stop();
}

void CameraController::setDenied()
{
    if (m_denied)
        return;
    m_denied = true;
    emit deniedChanged();
}
