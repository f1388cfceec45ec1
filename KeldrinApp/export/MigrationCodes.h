#pragma once

#include <KeldrinCore/Models.h>

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// The phone's transfer codes as pictures: one pixel a module, the quiet zone included, dark on
// white whatever the window's colours, for the view to scale by whole pixels.
struct MigrationCodes {
    static constexpr int quietZone = 4;

    QStringList links;
    QList<QImage> images;
    QList<KeldrinCore::Account> left;

    // As many accounts a code as keep every code within `maxModules` modules a side (quiet
    // zone included), at most ten; fewer codes when the names are short.
    static MigrationCodes make(const QList<KeldrinCore::Account>& accounts, int maxModules);
    static QImage picture(const QString& text);

    // Overwrites the links and the pictures, then drops them.
    void wipe();
};
