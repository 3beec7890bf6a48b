/*
 * Hands files to a mail program by one of two routes: attach options for xdg-email, or a single
 * mailto URL placed in a chosen client's command line. The functions that build arguments start
 * nothing; handOver picks the route and uses the shared launcher.
 */
#include "MailHandOver.h"

#include "DesktopLaunchEntry.h"
#include "ProcessLauncher.h"

#include <QUrlQuery>

namespace MailHandOver {

QStringList xdgEmailArguments(const QStringList& files)
{
    QStringList arguments;
    for (const QString& file : files)
        arguments << QStringLiteral("--attach") << file;
    return arguments;
}

QUrl mailtoWithAttachments(const QStringList& files)
{
    QByteArray query;
    for (const QString& file : files) {
        if (!query.isEmpty())
            query.append('&');
        query.append("attach=");
        // The file URL is encoded a second time: "a b" is "a%20b" in the URL and "a%2520b" in the
        // query, so decoding the field once gives back the URL.
        query.append(QUrl::toPercentEncoding(QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded), "/:"));
    }
    QUrl url(QStringLiteral("mailto:"));
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

QStringList clientArguments(const DesktopLaunchEntry& client, const QStringList& files)
{
    return client.arguments({}, {mailtoWithAttachments(files)});
}

int handOver(const DesktopLaunchEntry* client, const QStringList& files, ProcessLauncher::HelperEnded ended)
{
    ProcessLauncher& launcher = ProcessLauncher::shared();
    if (!client)
        return launcher.startHelper(QStringLiteral("xdg-email"), xdgEmailArguments(files), std::move(ended)) ? 0 : -43;
    // A chosen mail program runs as long as the user writes; its exit status
    // says nothing about the hand-over.
    QStringList arguments = clientArguments(*client, files);
    bool started = false;
    if (!arguments.isEmpty()) {
        const QString program = arguments.takeFirst();
        started = launcher.startDetached(program, arguments);
    }
    // On this route the callback runs before handOver returns.
    if (ended)
        ended(started ? HelperEnd::HandedOn : HelperEnd::NoProgram);
    return started ? 0 : -43;
}

} // namespace MailHandOver
