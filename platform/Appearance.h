#pragma once

#include <QColor>
#include <QDBusMessage>
#include <QObject>

namespace Platform {

// The desktop's light or dark preference and the window and separator colours that go with it.
// Follows the colour-scheme setting of the desktop portal live; without a portal, the palette.
class Appearance : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(QColor window READ window NOTIFY changed)
    Q_PROPERTY(QColor separator READ separator NOTIFY changed)

public:
    explicit Appearance(QObject* parent = nullptr);

    bool dark() const;
    QColor window() const;
    QColor separator() const;

    // The portal's "color-scheme" value: 0 no preference, 1 dark, 2 light.
    void setColorScheme(uint scheme);
    // Whether changes of the desktop's setting reach us while we run.
    bool followsChanges() const { return m_live; }

signals:
    void changed();

private slots:
    void portalSettingChanged(const QDBusMessage& message);

private:
    bool paletteIsDark() const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    uint m_scheme = 0;
    bool m_live = false;
};

}  // namespace Platform
