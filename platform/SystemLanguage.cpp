#include "SystemLanguage.h"

#include <libintl.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>

#include <mutex>

namespace Platform::SystemLanguage {

void speakChinese()
{
    static std::once_flag once;
    std::call_once(once, [] {
        setenv("LANGUAGE", "zh_CN", 1);
        // gettext ignores LANGUAGE under the plain C locale; C.UTF-8 changes nothing else.
        const char* messages = setlocale(LC_MESSAGES, nullptr);
        if (!messages || strcmp(messages, "C") == 0 || strcmp(messages, "POSIX") == 0)
            setlocale(LC_MESSAGES, "C.UTF-8");
        // PAM's texts reach us as UTF-8 whatever the session's character set.
        bind_textdomain_codeset("Linux-PAM", "UTF-8");
    });
}

bool isChinese(const QString& text)
{
    for (const QChar c : text) {
        if (c.script() == QChar::Script_Han)
            return true;
    }
    return false;
}

}  // namespace Platform::SystemLanguage
