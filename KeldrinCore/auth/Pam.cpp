/*
 * Carries out a PAM authentication on the calling thread, relaying the modules' questions to the
 * installed prompter and blocking until each is answered. During pam_authenticate() the modules
 * call back into converse(), which posts each message through PromptChannel and notes questions,
 * cancellation and the last error text in a Conversation. From those notes and the PAM status,
 * authenticate() chooses whether to try again and how to classify the end. Before it returns, it
 * posts finished() so that the prompt can close.
 */
#include "Pam.h"

#include "PromptChannel.h"
#include <KeldrinCore/Wipe.h>

#include <security/pam_appl.h>

#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <vector>

namespace KeldrinCore::Pam {

namespace {

// Up to three tries, as the system's own dialogs allow.
constexpr int maxTries = 3;

// Lives on the PAM worker thread.
struct Conversation {
    // A template: converse() copies it for each message and fills in the kind and the text.
    AuthRequest prompt;
    bool cancelled = false;
    // Reset before each try; still zero after a failure, it means nobody was asked and a retry is
    // pointless.
    int questions = 0;   // in the current try
    // Never reset, so the final result can tell a refusal by the user from a faulty set-up.
    int asked = 0;       // in all tries
    QString lastError;   // the last PAM_ERROR_MSG text
};

// Blocks until the question is settled; nullopt means cancelled or no prompter. The reply lives
// only in the queued call and its copies, so if the prompter is destroyed first, dropping the last
// copy settles the state and wait() still returns.
std::optional<QByteArray> ask(const AuthRequest& request)
{
    auto state = std::make_shared<AuthReply::State>();
    const bool posted = PromptChannel::post(
        [request, reply = AuthReply(state)](AuthPrompter& prompter) { prompter.ask(request, reply); });
    if (!posted)
        return std::nullopt;
    return state->wait();
}

// Relies on the array coming from calloc: entries not yet answered are null and are skipped.
// Answers are zeroed before being freed, since they may be passwords.
void freeResponses(pam_response* responses, int count)
{
    for (int i = 0; i < count; ++i) {
        if (char* answer = responses[i].resp) {
            explicit_bzero(answer, strlen(answer));
            free(answer);
        }
    }
    free(responses);
}

// For canStart(): pam_start() requires a conversation function, and this one fails any question
// instead of prompting.
int refuse(int, const pam_message**, pam_response**, void*) { return PAM_CONV_ERR; }

// On success the array and its strings pass to the calling module, which releases them with
// free(), hence calloc and malloc here. On failure they are wiped and freed here and *responses is
// left untouched.
int converse(int count, const pam_message** messages, pam_response** responses, void* data)
{
    auto* conversation = static_cast<Conversation*>(data);
    if (count <= 0 || count > PAM_MAX_NUM_MSG || !messages)
        return PAM_CONV_ERR;

    // Some modules pass no response pointer when they only have notices to show.
    pam_response* answers = nullptr;
    if (responses) {
        answers = static_cast<pam_response*>(calloc(size_t(count), sizeof(pam_response)));
        if (!answers)
            return PAM_BUF_ERR;
    }

    for (int i = 0; i < count; ++i) {
        if (!messages[i]) {
            if (answers)
                freeResponses(answers, count);
            return PAM_CONV_ERR;
        }
        AuthRequest request = conversation->prompt;
        request.message = QString::fromLocal8Bit(messages[i]->msg ? messages[i]->msg : "");
        switch (messages[i]->msg_style) {
        case PAM_PROMPT_ECHO_OFF:
        case PAM_PROMPT_ECHO_ON: {
            if (!answers)
                return PAM_CONV_ERR;
            request.kind = messages[i]->msg_style == PAM_PROMPT_ECHO_OFF ? AuthRequest::Kind::secret
                                                                          : AuthRequest::Kind::text;
            // Counted before the answer arrives, so a cancelled question counts as asked too.
            ++conversation->questions;
            ++conversation->asked;
            std::optional<QByteArray> answer = ask(request);
            // The flag outlives this callback: it stops further tries and makes authenticate()
            // report a refusal whatever status PAM returns.
            if (!answer) {
                conversation->cancelled = true;
                freeResponses(answers, count);
                return PAM_CONV_ERR;
            }
            // One byte more for the terminator PAM expects: a 4-byte answer takes 5.
            answers[i].resp = static_cast<char*>(malloc(size_t(answer->size()) + 1));
            if (answers[i].resp) {
                memcpy(answers[i].resp, answer->constData(), size_t(answer->size()));
                answers[i].resp[answer->size()] = '\0';
            }
            // Wiped before the allocation is checked, so the answer is erased on both paths.
            wipe(*answer);
            if (!answers[i].resp) {
                freeResponses(answers, count);
                return PAM_BUF_ERR;
            }
            break;
        }
        case PAM_TEXT_INFO:
        case PAM_ERROR_MSG:
            request.kind = messages[i]->msg_style == PAM_TEXT_INFO ? AuthRequest::Kind::info
                                                                   : AuthRequest::Kind::error;
            if (request.kind == AuthRequest::Kind::error)
                conversation->lastError = request.message;
            // Queued without waiting; with no prompter installed the notice is dropped and the
            // conversation goes on.
            PromptChannel::post([request](AuthPrompter& prompter) { prompter.notify(request); });
            break;
        default:
            if (answers)
                freeResponses(answers, count);
            return PAM_CONV_ERR;
        }
    }
    if (responses)
        *responses = answers;
    return PAM_SUCCESS;
}

}  // namespace

QByteArray currentUser()
{
    // sysconf() may return -1 when there is no fixed limit; 16384 bytes are used then.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size_t(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return {};
    // Copies the name, because pw_name points into the local buffer. An empty result, given on any
    // failure, is what canStart() and authenticate() take as no user.
    return QByteArray(found->pw_name);
}

// Only starts and ends a PAM transaction; no module is asked to authenticate, so true does not
// promise that a later attempt succeeds.
bool canStart(const QByteArray& user)
{
    if (user.isEmpty())
        return false;
    const pam_conv conv{refuse, nullptr};
    pam_handle_t* handle = nullptr;
    const int status = pam_start(serviceName, user.constData(), &conv, &handle);
    if (handle)
        pam_end(handle, status);
    return status == PAM_SUCCESS;
}

AuthResult authenticate(const QByteArray& user, const AuthRequest& prompt)
{
    AuthResult result;
    if (user.isEmpty()) {
        PromptChannel::post([](AuthPrompter& prompter) { prompter.finished(false); });
        return result;
    }
    Conversation conversation;
    conversation.prompt = prompt;
    const pam_conv conv{converse, &conversation};
    pam_handle_t* handle = nullptr;
    int status = pam_start(serviceName, user.constData(), &conv, &handle);
    if (status == PAM_SUCCESS) {
        for (int attempt = 1;; ++attempt) {
            conversation.questions = 0;
            status = pam_authenticate(handle, 0);
            // Only a wrong answer to a question asked now is worth another try.
            if (status != PAM_AUTH_ERR || conversation.cancelled || conversation.questions == 0 || attempt == maxTries)
                break;
            // Posted only when another try follows: after three wrong answers it has been sent
            // twice, after the first and second.
            PromptChannel::post([](AuthPrompter& prompter) { prompter.rejected(); });
        }
        // A correct password is not enough: the account check can still fail, for instance for an
        // expired account.
        if (status == PAM_SUCCESS)
            status = pam_acct_mgmt(handle, 0);
    }
    // A cancelled question outweighs PAM_SUCCESS, so a stack that succeeds by another module
    // afterwards still counts as refused.
    if (status == PAM_SUCCESS && !conversation.cancelled) {
        result.status = AuthResult::Status::authenticated;
    } else if (conversation.cancelled || (conversation.asked > 0 && (status == PAM_AUTH_ERR || status == PAM_MAXTRIES))) {
        result.status = AuthResult::Status::refused;
    } else {
        // A refusal nobody was asked for is a broken set-up, not an answer.
        result.status = AuthResult::Status::unavailable;
        const char* text = status == PAM_SUCCESS ? nullptr : pam_strerror(handle, status);
        // The module's own message is preferred; the general text for the status is the fallback.
        result.detail = !conversation.lastError.isEmpty() ? conversation.lastError
                                                          : QString::fromLocal8Bit(text ? text : "");
    }
    // The handle stays null when pam_start() fails early. The last status is passed on for the
    // modules' clean-up.
    if (handle)
        pam_end(handle, status);
    const bool authenticated = result.status == AuthResult::Status::authenticated;
    PromptChannel::post([authenticated](AuthPrompter& prompter) { prompter.finished(authenticated); });
    return result;
}

}  // namespace KeldrinCore::Pam
