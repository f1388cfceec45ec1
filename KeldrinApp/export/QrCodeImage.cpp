/*
 * Paints the session's current code and repaints whenever the session reports a change.
 */
#include "QrCodeImage.h"

#include "ExportSession.h"

#include <QPainter>

#include <algorithm>

QrCodeImage::QrCodeImage(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(false);
    setOpaquePainting(false);
}

void QrCodeImage::setSession(ExportSession* session)
{
    if (m_session == session)
        return;
    disconnect(m_pageConnection);
    m_session = session;
    if (session)
        m_pageConnection = connect(session, &ExportSession::codeChanged, this, [this] { update(); });
    emit sessionChanged();
    update();
}

void QrCodeImage::paint(QPainter* painter)
{
    if (!m_session)
        return;
    const QImage& code = m_session->currentCode();
    if (code.isNull())
        return;
    // A 45-module code in 300 by 280 pixels gets 280 / 45 = 6 pixels a module: 270 a side, margins
    // 15 and 5. In a very small item the minimum wins and the code overhangs.
    const int scale = std::max(ExportSession::minModulePixels, int(std::min(width(), height())) / code.width());
    const int side = code.width() * scale;
    const QRect target(int(width() - side) / 2, int(height() - side) / 2, side, side);
    // Smoothing would blur the module edges.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(target, code);
}
