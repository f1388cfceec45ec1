/*
 * Sends a search to the running instance through Platform::CodeClient and turns the answer into
 * text and an exit status. run() either copies or finds; both paths hand a status other than
 * answered to refused(), and only then look at whether the answer is empty. Failures are written
 * to stderr, so the piped output of a search holds match lines alone.
 */
#include "CodeCommand.h"

#include <platform/CodeService.h>

#include <QCoreApplication>

#include <cstdio>

namespace CodeCommand {

const char* const lockedMessage = "Keldrin 已锁定：请先解锁";

namespace {

void print(std::FILE* stream, const QString& text) { std::fputs(text.toUtf8().constData(), stream); }

// One line a match, whatever characters a name holds.
QString oneLine(QString text)
{
    // Tabs and newlines are control characters, so they become spaces and the first tab on a
    // printed line ends the title. The two Unicode separators belong to other categories and need
    // their own test.
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return text;
}

int refused(Platform::CodeClient::Status status)
{
    if (status == Platform::CodeClient::Status::locked)
        print(stderr, QString::fromUtf8(lockedMessage) + QLatin1Char('\n'));
    else
        print(stderr, QStringLiteral("keldrin：正在运行的 Keldrin 没有应答\n"));
    return 2;
}

}  // namespace

int run(int argc, char* argv[], const QStringList& terms, bool copy)
{
    // The bus connection wants an application object; this one draws nothing and ends here.
    QCoreApplication application(argc, argv);
    const QString id = QStringLiteral(KELDRIN_APP_ID);
    if (copy) {
        const Platform::CodeClient::Answer answer = Platform::CodeClient::copy(id, terms);
        if (answer.status != Platform::CodeClient::Status::answered)
            return refused(answer.status);
        if (answer.titles.isEmpty()) {
            print(stderr, QStringLiteral("keldrin：没有匹配的账号\n"));
            return 1;
        }
        if (answer.titles.size() > 1) {
            QString text = QStringLiteral("keldrin：%1 个账号匹配，未复制；请写得更具体些：\n").arg(answer.titles.size());
            // Titles are appended after arg() has filled in the count, so a title containing "%1"
            // is printed as it is.
            for (const QString& title : answer.titles)
                text += QStringLiteral("  ") + oneLine(title) + QLatin1Char('\n');
            print(stderr, text);
            return 1;
        }
        print(stdout, QStringLiteral("已复制“%1”的验证码\n").arg(oneLine(answer.titles.constFirst())));
        return 0;
    }
    const Platform::CodeClient::Answer answer = Platform::CodeClient::find(id, terms);
    if (answer.status != Platform::CodeClient::Status::answered)
        return refused(answer.status);
    if (answer.codes.isEmpty()) {
        print(stderr, QStringLiteral("keldrin：没有匹配的账号\n"));
        return 1;
    }
    QString text;
    for (const Platform::CodeLine& line : answer.codes)
        text += oneLine(line.title) + QLatin1Char('\t') + line.code + QLatin1Char('\n');
    print(stdout, text);
    return 0;
}

}  // namespace CodeCommand
