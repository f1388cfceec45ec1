#pragma once

#include <QString>

#include <atomic>

namespace KeldrinCore {

// One device-owner authentication: what the prompt shows, and whether the owner passed it.
// Made by Biometrics::makeContext; the unlocked application keeps it and hands it to every vault
// write as the record of the authentication given at unlock.
class AuthContext {
public:
    AuthContext(QString reason, QString fallbackTitle, QString cancelTitle);
    AuthContext(const AuthContext&) = delete;
    AuthContext& operator=(const AuthContext&) = delete;

    QString localizedReason() const { return m_reason; }
    QString localizedFallbackTitle() const { return m_fallbackTitle; }
    QString localizedCancelTitle() const { return m_cancelTitle; }

    // True once an authentication on this context succeeded; read from any thread.
    bool isEvaluated() const { return m_evaluated.load(); }
    void markEvaluated() { m_evaluated.store(true); }

private:
    const QString m_reason;
    const QString m_fallbackTitle;
    const QString m_cancelTitle;
    std::atomic<bool> m_evaluated{false};
};

}  // namespace KeldrinCore
