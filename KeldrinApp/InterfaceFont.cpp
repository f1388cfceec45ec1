/*
 * Registers the bundled fonts and appends their family to the application font, which requires
 * that the QGuiApplication already exists.
 */
#include "InterfaceFont.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

namespace InterfaceFont {

void use()
{
    for (const QString& weight : {QStringLiteral("Regular"), QStringLiteral("Bold")})
        QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/KeldrinHan-%1.otf").arg(weight));
    QFont font = QGuiApplication::font();
    QStringList families = font.families();
    if (families.isEmpty())
        families.append(font.family());
    // A repeated call finds the family listed and leaves the font alone.
    if (families.contains(family))
        return;
    families.append(family);
    font.setFamilies(families);
    QGuiApplication::setFont(font);
}

}  // namespace InterfaceFont
