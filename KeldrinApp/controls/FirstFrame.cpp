#include "FirstFrame.h"

void FirstFrame::setWindow(QQuickWindow* window)
{
    if (window == m_window)
        return;
    disconnect(m_swapped);
    m_window = window;
    if (window && !m_told) {
        m_swapped = connect(window, &QQuickWindow::frameSwapped, this, [this] {
            if (m_told)
                return;
            m_told = true;
            disconnect(m_swapped);
            emit shown();
        }, Qt::QueuedConnection);
    }
    emit windowChanged();
}
