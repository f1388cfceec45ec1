/*
 * Waits for the next frameSwapped of the current window through a queued one-time connection,
 * dropped when the window changes and not renewed once told.
 */
#include "FirstFrame.h"

void FirstFrame::setWindow(QQuickWindow* window)
{
    if (window == m_window)
        return;
    disconnect(m_swapped);
    m_window = window;
    if (window && !m_told) {
        m_swapped = connect(window, &QQuickWindow::frameSwapped, this, [this] {
            m_told = true;
            emit shown();
        }, Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    }
    emit windowChanged();
}
