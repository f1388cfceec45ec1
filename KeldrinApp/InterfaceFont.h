#pragma once

#include <QString>

// The interface's Chinese labels come from a small cut of the desktop's Simplified Chinese font,
// made at build time from the labels' own characters. Opening the desktop's full CJK files for
// them would keep megabytes of their tables resident all day; the cut is a few hundred glyphs.
namespace InterfaceFont {

inline const QString family = QStringLiteral("Keldrin Han");

// Registers the cut and puts it right behind the desktop's own font, before the desktop's
// fallbacks: Latin text keeps its face, the labels' Han characters take the cut's, and any other
// character (a name typed in Chinese, say) still finds the desktop's full font.
void use();

}  // namespace InterfaceFont
