#pragma once

#include <QString>

namespace Platform::SystemLanguage {

// Makes the system's own libraries that translate through gettext (the authentication modules
// above all) speak Simplified Chinese, whatever language the session is in. Once per process,
// early, on the GUI thread.
void speakChinese();

// Qt's own texts (its file dialog's labels and buttons, dates) in Simplified Chinese, like the
// rest of the interface. Once, after the application object exists.
void translateQt();

// The text holds Chinese characters: the system said it in the interface's language.
bool isChinese(const QString& text);

}  // namespace Platform::SystemLanguage
