/*
 * Holds one authentication conversation as state for the view to show. ask() stores a question
 * with its reply handle, notify() adds a message beside it, submit() and cancel() use the handle
 * up, and finished() clears the conversation. Whether a question is open is judged by m_reply
 * alone, so each path that settles one also empties it.
 */
#include "AuthPrompt.h"

#include <platform/SystemLanguage.h>

namespace Platform {

using KeldrinCore::AuthRequest;

const QString AuthPrompt::wrongPasswordText = QStringLiteral("密码错误，请重试");
const QString AuthPrompt::passwordLabel = QStringLiteral("密码");

QString AuthPrompt::label() const
{
    // Colons go one at a time, ASCII or full-width, with the spaces before them: "密码 ： " is
    // trimmed, loses its colon, and ends as "密码".
    QString text = m_request.message.trimmed();
    while (text.endsWith(QLatin1Char(':')) || text.endsWith(QChar(0xFF1A)))
        text = text.chopped(1).trimmed();
    return SystemLanguage::isChinese(text) ? text : passwordLabel;
}

void AuthPrompt::ask(const AuthRequest& request, KeldrinCore::AuthReply reply)
{
    if (m_reply)
        m_reply->cancel();  // a new question supersedes an unanswered one
    m_active = true;
    m_request = request;
    m_reply = std::move(reply);
    m_cancelLabel = request.cancelTitle;
    m_fallbackLabel.clear();
    emit changed();
    emit asked();
}

void AuthPrompt::notify(const AuthRequest& request)
{
    m_active = true;
    m_notice = request.message;
    m_noticeIsError = request.kind == AuthRequest::Kind::error;
    // A reason already set by a question is kept; a notice fills it only when there is none.
    if (m_request.reason.isEmpty())
        m_request.reason = request.reason;
    m_cancelLabel = request.cancelTitle;
    // A notice without a question is a fingerprint being asked for: offer the password.
    m_fallbackLabel = request.kind == AuthRequest::Kind::info ? request.fallbackTitle : QString();
    emit changed();
}

void AuthPrompt::rejected()
{
    // Stays open: the next question follows, and the notice stays until it is answered.
    m_notice = wrongPasswordText;
    m_noticeIsError = true;
    emit changed();
    emit wrongAnswer();
}

void AuthPrompt::finished(bool)
{
    if (m_reply)
        m_reply->cancel();
    m_reply.reset();
    m_active = false;
    m_request = {};
    m_notice.clear();
    m_noticeIsError = false;
    m_fallbackLabel.clear();
    emit changed();
}

void AuthPrompt::submit(QString answer)
{
    if (!m_reply)
        return;
    // Emptied before the answer goes out, so a question asked from within the call finds no old
    // reply to cancel.
    auto reply = std::move(*m_reply);
    m_reply.reset();
    reply.submit(std::move(answer));
    m_notice.clear();
    emit changed();
}

void AuthPrompt::cancel()
{
    // m_active is left alone here: finished() is what closes the prompt.
    if (m_reply) {
        auto reply = std::move(*m_reply);
        m_reply.reset();
        reply.cancel();
    }
    emit changed();
}

}  // namespace Platform
