#pragma once

#include <state/AppState.h>

#include <KeldrinCore/Vault.h>
#include <state/AuthPrompt.h>
#include <platform/Clipboard.h>

#include <QTest>

#include <optional>

// An AppState on the real keyring and PAM of the test session, with a clock that moves one
// second per reading, so no test waits for wall time.
struct Fixture {
    double seconds = 1'700'000'000;
    AppState state{Platform::Clipboard::system(), [this] { return KeldrinCore::Date::fromUnixTime(seconds += 1); },
                   std::chrono::milliseconds(5)};

    // Answers every password question with `password` (or cancels with none).
    void answerWith(std::optional<QString> password)
    {
        Platform::AuthPrompt* prompt = state.authPrompt();
        QObject::connect(prompt, &Platform::AuthPrompt::asked, prompt, [prompt, password] {
            if (password)
                prompt->submit(*password);
            else
                prompt->cancel();
        });
    }

    bool unlock()
    {
        answerWith(qEnvironmentVariable("KELDRIN_TEST_PAM_PASSWORD"));
        state.unlock();
        return QTest::qWaitFor([this] { return !state.locked() && !state.busy(); }, 10000);
    }

    // Waits until the vault holds exactly what the state shows.
    bool settle()
    {
        return QTest::qWaitFor([this] { return KeldrinCore::Vault::load(nullptr).accounts == state.accounts(); }, 10000);
    }
};

