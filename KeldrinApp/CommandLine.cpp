/*
 * Decides from the arguments whether the process ends at once or goes on to start the application.
 * handle() gives a line whose first argument is code to codeCommand(), which has its own parser;
 * other lines go through a parser that also knows the toolkit's options. When the returned Request
 * holds an exit status, the answer or error is already printed; otherwise the caller continues and
 * reads windowless. Both parsers report a failed parse through unknownOption() and usageError().
 */
#include "CommandLine.h"

#include "CodeCommand.h"

#include <QCommandLineParser>
#include <QStringList>

#include <cstdio>

namespace CommandLine {

namespace {

void print(std::FILE* stream, const QString& text) { std::fputs(text.toUtf8().constData(), stream); }

// Qt's own window-system options (-platform xcb, -session …) reach QGuiApplication unchanged.
void acceptToolkitOptions(QCommandLineParser& parser)
{
    const char* const withValue[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                     "qmljsdebugger", "qwindowgeometry", "qwindowicon", "qwindowtitle",
                                     "session", "display", "name", "title"};
    const char* const flags[] = {"reverse", "sync", "nograb", "dograb"};
    for (const char* name : withValue) {
        // The value name makes the option consume the next word. Without it, the xcb of "-platform
        // xcb" would be left as a positional argument, which handle() refuses.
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
    QString text = QStringLiteral("用法：keldrin [选项]\n"
                                  "　或：keldrin code [--copy] [文字…]\n\n"
                                  "Keldrin：查看两步验证账号的验证码。\n\n"
                                  "选项：\n");
    for (const QCommandLineOption& option : options) {
        QStringList names;
        for (const QString& name : option.names())
            names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        // A width of -16 pads on the right: "-h, --help" has 10 characters and gets six spaces,
        // which lines up the descriptions.
        text += QStringLiteral("  %1  %2\n").arg(names.join(QStringLiteral(", ")), -16).arg(option.description());
    }
    text += QStringLiteral(
        "\n命令：\n"
        "  code [文字…]         向正在运行且已解锁的 Keldrin 查询：每个匹配的账号一行，\n"
        "                       名称、制表符、当前验证码；每个文字都须匹配，不写文字列出全部\n"
        "  code --copy [文字…]  只匹配一个账号时复制它的验证码，和点按账号一样（30 秒后清除）\n"
        "\n"
        "code 的退出状态：0 成功；1 没有匹配的账号，或 --copy 匹配了不止一个；\n"
        "2 Keldrin 已锁定或未运行（它不会为此启动，也不会打开窗口）。\n");
    return text;
}

QStringList argumentList(int argc, char* argv[])
{
    QStringList arguments;
    // The program name stays at index 0, because QCommandLineParser::parse() skips the first
    // entry.
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

int usageError(const QString& message)
{
    print(stderr, QStringLiteral("keldrin：%1\n运行“keldrin --help”查看可用的选项。\n").arg(message));
    return 2;
}

QString unknownOption(const QCommandLineParser& parser)
{
    const QStringList unknown = parser.unknownOptionNames();
    // Parsing also fails when an option lacks its value, as with a bare -platform at the end. No
    // name is unknown then, so Qt's own error text is used.
    if (unknown.isEmpty())
        return parser.errorText();
    const QString& name = unknown.constFirst();
    // The parser reports names without their dashes, so the length decides how many to show: x
    // gives -x, while a mistyped -foo in handle() is shown as --foo.
    return QStringLiteral("未知的选项“%1%2”").arg(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), name);
}

QCommandLineOption helpOption()
{
    return QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("显示此帮助并退出"));
}

QCommandLineOption versionOption()
{
    return QCommandLineOption({QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("显示版本号并退出"));
}

// `keldrin code [--copy] [TEXT…]`; "--" lets a word start with a dash.
int codeCommand(int argc, char* argv[], QStringList arguments)
{
    // Only the word code goes: "keldrin code --copy mail" becomes "keldrin --copy mail", with the
    // program name still first.
    arguments.removeAt(1);
    QCommandLineParser parser;
    const QCommandLineOption copy(QStringLiteral("copy"));
    const QCommandLineOption help = helpOption();
    parser.addOption(copy);
    parser.addOption(help);
    if (!parser.parse(arguments))
        return usageError(unknownOption(parser));
    if (parser.isSet(help)) {
        print(stdout, helpText({helpOption(), versionOption()}));
        return 0;
    }
    // The untouched argc and argv serve the application object that run() creates; the search
    // words come from the parser.
    return CodeCommand::run(argc, argv, parser.positionalArguments(), parser.isSet(copy));
}

}  // namespace

Request handle(int argc, char* argv[])
{
    const QStringList arguments = argumentList(argc, argv);
    if (arguments.size() > 1 && arguments.at(1) == QStringLiteral("code"))
        return {codeCommand(argc, argv, arguments)};

    QCommandLineParser parser;
    // Single-dash words stay whole, as Qt's own options (-platform) are spelled.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help = helpOption();
    const QCommandLineOption version = versionOption();
    // What the D-Bus service file starts the application with, as GLib's applications are.
    QCommandLineOption service(QStringLiteral("gapplication-service"));
    service.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(service);
    acceptToolkitOptions(parser);

    // parse() only reports failure, whereas process() would need an application object, and none
    // exists yet.
    if (!parser.parse(arguments))
        return {usageError(unknownOption(parser))};
    // Checked before help and version, so "keldrin --help code" is a usage error: code counts as a
    // command only in first place.
    if (!parser.positionalArguments().isEmpty())
        return {usageError(QStringLiteral("多余的参数“%1”").arg(parser.positionalArguments().constFirst()))};
    if (parser.isSet(help)) {
        print(stdout, helpText({help, version}));
        return {0};
    }
    if (parser.isSet(version)) {
        print(stdout, QStringLiteral("keldrin " KELDRIN_VERSION "\n"));
        return {0};
    }
    return {std::nullopt, parser.isSet(service)};
}

}  // namespace CommandLine
