/*
 * Parses the arguments before any Qt application object exists and decides whether the process
 * ends at once. Parse errors come first, then stray arguments, then help, then version, so an
 * unknown option wins even beside --help. Help and version go to stdout with status 0, usage
 * errors to stderr with status 2.
 */
#include "CommandLine.h"

#include <QCommandLineParser>
#include <QStringList>

#include <cstdio>

namespace CommandLine {

namespace {

void print(std::FILE* stream, const QString& text) { std::fputs(text.toUtf8().constData(), stream); }

// Qt's own window-system options (-platform xcb, -session …) reach QGuiApplication unchanged.
void acceptToolkitOptions(QCommandLineParser& parser)
{
    // Each of these must be declared as taking a value: in "-platform xcb" the second word would
    // otherwise count as a stray argument and be refused.
    const char* const withValue[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                     "qmljsdebugger", "qwindowgeometry", "qwindowicon", "qwindowtitle",
                                     "session", "display", "name", "title"};
    const char* const flags[] = {"reverse", "sync", "nograb", "dograb"};
    for (const char* name : withValue) {
        // The non-empty value name is what makes the parser expect a value after the option.
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : flags) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

QString helpText(const QList<QCommandLineOption>& options)
{
    QString text = QStringLiteral("用法：keldrin [选项]\n\n"
                                  "Keldrin：查看两步验证账号的验证码。\n\n"
                                  "选项：\n");
    for (const QCommandLineOption& option : options) {
        QStringList names;
        for (const QString& name : option.names())
            names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        // The width -16 pads on the right: "-h, --help" has 10 characters and gets 6 spaces, so
        // the descriptions line up.
        text += QStringLiteral("  %1  %2\n").arg(names.join(QStringLiteral(", ")), -16).arg(option.description());
    }
    return text;
}

}  // namespace

std::optional<int> handle(int argc, char* argv[])
{
    // argv[0] stays in the list because parse() takes the first entry as the program name and
    // skips it.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    // Single-dash words stay whole, as Qt's own options (-platform) are spelled.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("显示此帮助并退出"));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("显示版本号并退出"));
    parser.addOption(help);
    parser.addOption(version);
    acceptToolkitOptions(parser);

    const auto usageError = [](const QString& message) {
        print(stderr, QStringLiteral("keldrin：%1\n运行“keldrin --help”查看可用的选项。\n").arg(message));
        return 2;
    };
    // parse() only reports failure, where process() would print and exit by itself.
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
        {
            const QString& name = unknown.constFirst();
            return usageError(QStringLiteral("未知的选项“%1%2”").arg(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), name));
        }
        // Reached when the names are known but misused, such as -platform as the last word with no
        // value.
        return usageError(parser.errorText());
    }
    if (!parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("多余的参数“%1”").arg(parser.positionalArguments().constFirst()));
    if (parser.isSet(help)) {
        print(stdout, helpText({help, version}));
        return 0;
    }
    if (parser.isSet(version)) {
        print(stdout, QStringLiteral("keldrin " KELDRIN_VERSION "\n"));
        return 0;
    }
    return std::nullopt;
}

}  // namespace CommandLine
