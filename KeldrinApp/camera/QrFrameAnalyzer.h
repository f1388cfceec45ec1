#pragma once

#include <KeldrinCore/Models.h>

#include <QObject>
#include <QString>
#include <QVideoFrame>

#include <atomic>
#include <functional>
#include <optional>

// Reads import links from camera frames. Lives on the camera's analysis thread: analyze() runs
// there, and so does every read and write of the debounce state.
class QrFrameAnalyzer : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<KeldrinCore::Date()>;
    static constexpr double repeatAfterSeconds = 4.0;

    explicit QrFrameAnalyzer(Clock clock = &KeldrinCore::Date::now, QObject* parent = nullptr);

    // The first QR text in the frame that is an import link, or none.
    static std::optional<QString> findLink(const QVideoFrame& frame);

    // Set while a frame is analysed; the camera drops frames that arrive meanwhile.
    std::atomic<bool>& busy() { return m_busy; }

public slots:
    // Analyses one frame; the same text is reported again only after four seconds.
    void analyze(const QVideoFrame& frame);

signals:
    // Emitted on the analysis thread.
    void found(const QString& text);

private:
    Clock m_clock;
    std::optional<QString> m_lastPayload;
    double m_lastTime = -1e300;
    std::atomic<bool> m_busy = false;
};
