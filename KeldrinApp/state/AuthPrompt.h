#pragma once

#include <KeldrinCore/AuthPrompter.h>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace Platform {

// The in-app authentication prompt as QML sees it: the conversation of the system's
// authentication modules, one question at a time. Lives on the GUI thread.
class AuthPrompt : public KeldrinCore::AuthPrompter {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(bool asking READ asking NOTIFY changed)
    Q_PROPERTY(bool secret READ secret NOTIFY changed)
    Q_PROPERTY(QString reason READ reason NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(bool noticeIsError READ noticeIsError NOTIFY changed)
    Q_PROPERTY(QString fallbackLabel READ fallbackLabel NOTIFY changed)
    Q_PROPERTY(QString cancelLabel READ cancelLabel NOTIFY changed)

public:
    using AuthPrompter::AuthPrompter;

    bool active() const { return m_active; }
    bool asking() const { return m_reply.has_value(); }
    bool secret() const { return m_request.kind != KeldrinCore::AuthRequest::Kind::text; }
    QString reason() const { return m_request.reason; }
    QString message() const { return m_request.message; }
    // What the question asks for, to show above the field and to name it: the system's own
    // words when they are Chinese, without their closing colon, else "密码".
    QString label() const;
    QString notice() const { return m_notice; }
    bool noticeIsError() const { return m_noticeIsError; }
    // Shown while no password is asked for (a fingerprint is), as the way back to the password.
    QString fallbackLabel() const { return m_fallbackLabel; }
    QString cancelLabel() const { return m_cancelLabel; }

    // The answer leaves this object at once; the caller's copy should be cleared too.
    Q_INVOKABLE void submit(QString answer);
    Q_INVOKABLE void cancel();

    void ask(const KeldrinCore::AuthRequest& request, KeldrinCore::AuthReply reply) override;
    void notify(const KeldrinCore::AuthRequest& request) override;
    void rejected() override;
    void finished(bool authenticated) override;

    static const QString wrongPasswordText;  // "密码错误，请重试"
    static const QString passwordLabel;      // "密码"

signals:
    void changed();
    // A question arrived (tests answer it from here).
    void asked();
    // The last answer was wrong; the view shakes the prompt.
    void wrongAnswer();

private:
    bool m_active = false;
    KeldrinCore::AuthRequest m_request;
    std::optional<KeldrinCore::AuthReply> m_reply;
    QString m_notice;
    bool m_noticeIsError = false;
    QString m_fallbackLabel;
    QString m_cancelLabel;
};

}  // namespace Platform
