#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace KeldrinCore {

// One step of a device-owner authentication, as the prompt shows it.
struct AuthRequest {
    enum class Kind {
        secret,   // a hidden answer: the password
        text,     // a visible answer
        info,     // a notice, e.g. "place your finger on the reader"; no answer
        error,    // a failure notice; no answer
    };
    Kind kind = Kind::secret;
    QString message;        // what the system's authentication module says
    QString reason;         // why the application asks
    QString fallbackTitle;  // "使用密码"
    QString cancelTitle;    // "取消"
};

// How one device-owner authentication ended.
struct AuthResult {
    enum class Status {
        authenticated,  // the owner passed, with or without a question
        refused,        // wrong answers or a cancelled prompt: the owner was asked and said no
        unavailable,    // the system could not authenticate at all (no user, no PAM, a module error)
    };
    Status status = Status::unavailable;
    QString detail;  // the authentication system's own words on why, when it gave any
};

// The answer to one question. Copies share one answer: the first submit or cancel counts, and
// when the last copy goes away unanswered the question counts as cancelled.
class AuthReply {
public:
    struct State;
    explicit AuthReply(std::shared_ptr<State> state);

    // Takes the answer and wipes the given text; pass the only copy of it.
    void submit(QString&& answer);
    void cancel();

private:
    struct Pending;
    std::shared_ptr<Pending> m_pending;
};

// The in-app authentication prompt, installed by the application (Biometrics::setPrompter).
// Every call arrives on the prompter's own thread, in the order of the conversation.
class AuthPrompter : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~AuthPrompter() override;

    // A question (Kind::secret or Kind::text). Answer through `reply`, now or later.
    virtual void ask(const AuthRequest& request, AuthReply reply) = 0;
    // A notice (Kind::info or Kind::error) to show while the conversation goes on.
    virtual void notify(const AuthRequest& request) = 0;
    // The last answer was wrong and the question comes again.
    virtual void rejected() {}
    // The conversation is over; the prompt can close.
    virtual void finished(bool authenticated) = 0;
};

}  // namespace KeldrinCore
