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

int handOver(const DesktopLaunchEntry* client, const QStringList& files)
{
    if (!client)
        return ProcessLauncher::shared().startDetached(QStringLiteral("xdg-email"), xdgEmailArguments(files)) ? 0 : -43;
    QStringList arguments = clientArguments(*client, files);
    if (arguments.isEmpty())
        return -43;
    const QString program = arguments.takeFirst();
    return ProcessLauncher::shared().startDetached(program, arguments) ? 0 : -43;
}

} // namespace MailHandOver
