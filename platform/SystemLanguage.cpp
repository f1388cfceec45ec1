#include "SystemLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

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

namespace {

// The two labels of Qt Quick's file dialog that Debian's catalogues leave in English.
class FileDialogTexts : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (qstrcmp(context, "FileDialog") != 0)
            return {};
        if (qstrcmp(source, "File name") == 0)
            return QStringLiteral("文件名");
        if (qstrcmp(source, "Filter") == 0)
            return QStringLiteral("文件类型");
        return {};
    }
};

}  // namespace

void translateQt()
{
    static QTranslator catalogue;
    static FileDialogTexts fileDialog;
    static std::once_flag once;
    std::call_once(once, [] {
        const QLocale chinese(QLocale::Chinese, QLocale::China);
        QLocale::setDefault(chinese);
        // Debian's catalogue "qt" brings in those of qtbase, qtdeclarative and the others.
        if (catalogue.load(chinese, QStringLiteral("qt"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(&catalogue);
        QCoreApplication::installTranslator(&fileDialog);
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
