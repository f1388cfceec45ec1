/*
 * Gives QML one object to bind the desktop's colours to and to call for window actions. The dark
 * flag and both colours are read straight from m_appearance and share one change signal, so a
 * change re-evaluates all three bindings together.
 */
#pragma once

#include <platform/AlertSound.h>
#include <platform/Appearance.h>
#include <platform/WindowPinning.h>

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include <QWindow>

// What the views need of the desktop, in one place: appearance, pinning, moving the window,
// and the alert sound.
class Desktop : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark NOTIFY appearanceChanged)
    Q_PROPERTY(QColor windowColor READ windowColor NOTIFY appearanceChanged)
    Q_PROPERTY(QColor separatorColor READ separatorColor NOTIFY appearanceChanged)
    Q_PROPERTY(bool pinningAvailable READ pinningAvailable CONSTANT)

public:
    explicit Desktop(QObject* parent = nullptr);
    ~Desktop() override;

    bool dark() const { return m_appearance.dark(); }
    QColor windowColor() const { return m_appearance.window(); }
    QColor separatorColor() const { return m_appearance.separator(); }
    // Points at a member: this object keeps ownership, and the pointer is valid only while it
    // lives.
    Platform::Appearance* appearance() { return &m_appearance; }
    // Exposed as CONSTANT, so bindings are not told of a later change.
    bool pinningAvailable() const { return m_pinning->available(); }

    Q_INVOKABLE void setPinned(QWindow* window, bool pinned);
    Q_INVOKABLE void startMove(QWindow* window);
    Q_INVOKABLE void beep();

signals:
    void appearanceChanged();

private:
    Platform::Appearance m_appearance;
    std::unique_ptr<Platform::WindowPinning> m_pinning;
    std::unique_ptr<Platform::AlertSound> m_sound;
};
