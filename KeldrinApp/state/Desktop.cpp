/*
 * Forwards pinning, window moves and the alert sound to the platform objects obtained at
 * construction, and relays appearance changes as its own signal.
 */
#include "Desktop.h"

#include <QWindow>

Desktop::Desktop(QObject* parent)
    : QObject(parent), m_pinning(Platform::WindowPinning::system()), m_sound(Platform::AlertSound::system())
{
    connect(&m_appearance, &Platform::Appearance::changed, this, &Desktop::appearanceChanged);
}

Desktop::~Desktop() = default;

void Desktop::setPinned(QWindow* window, bool pinned) { m_pinning->setPinned(window, pinned); }

void Desktop::startMove(QWindow* window) { m_pinning->startMove(window); }

void Desktop::beep() { m_sound->play(); }
