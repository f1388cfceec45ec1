#pragma once

#include <QString>

namespace Platform::SystemLanguage {

// Makes the system's own libraries that translate through gettext (the authentication modules
// above all) speak Simplified Chinese, whatever language the session is in. Once per process,
// early, on the GUI thread.
void speakChinese();

// The text holds Chinese characters: the system said it in the interface's language.
bool isChinese(const QString& text);

}  // namespace Platform::SystemLanguage
