/*
 * Puts a secret text on the desktop clipboard and takes it off again after a delay. Each copy
 * raises a generation number in shared state, and the clean-up scheduled with it acts only while
 * its own number is still current. That clean-up holds the state through a weak pointer, so it
 * does nothing once the clipboard object is gone.
 */
#include "Clipboard.h"

#include <KeldrinCore/Wipe.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>

namespace Platform {

const QString Clipboard::secretHintFormat = QStringLiteral("x-kde-passwordManagerHint");

namespace {

class SystemClipboard final : public Clipboard {
public:
    explicit SystemClipboard(Scheduler scheduler) : m_scheduler(std::move(scheduler)) {}

    ~SystemClipboard() override { KeldrinCore::wipe(m_state->copied); }

    void setText(const QString& text) override
    {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!clipboard)
            return;
        clipboard->clear();
        auto* data = new QMimeData;
        data->setText(text);  // plain text, no rich or image forms
        data->setData(secretHintFormat, QByteArrayLiteral("secret"));
        clipboard->setMimeData(data);

        KeldrinCore::wipe(m_state->copied);
        // Plain assignment would share the caller's buffer through Qt's implicit sharing; building
        // from pointer and length allocates a separate one.
        m_state->copied = QString(text.constData(), text.size());  // a copy of our own, to wipe
        const quint64 generation = ++m_state->generation;
        // With copies at 0 s and 10 s, the first action runs at 30 s, finds generation 2 instead
        // of 1 and returns; the second clears at 40 s.
        m_scheduler(clearAfter, [weak = std::weak_ptr<State>(m_state), generation] {
            const auto state = weak.lock();
            if (!state || state->generation != generation)
                return;  // gone, or a later copy has its own deadline
            QClipboard* clipboard = QGuiApplication::clipboard();
            // Only our own code: anything copied since belongs to the user.
            if (clipboard && clipboard->text() == state->copied)
                clipboard->clear();
            KeldrinCore::wipe(state->copied);
        });
    }

private:
    struct State {
        QString copied;
        quint64 generation = 0;
    };
    Scheduler m_scheduler;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

class NullClipboard final : public Clipboard {
public:
    void setText(const QString&) override {}
};

}  // namespace

std::unique_ptr<Clipboard> Clipboard::system(Scheduler scheduler)
{
    // QGuiApplication::clipboard() needs a GUI application, so without one copying does nothing.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return std::make_unique<NullClipboard>();
    if (!scheduler) {
        scheduler = [](std::chrono::milliseconds delay, std::function<void()> action) {
            QTimer::singleShot(delay, QCoreApplication::instance(), std::move(action));
        };
    }
    return std::make_unique<SystemClipboard>(std::move(scheduler));
}

}  // namespace Platform
