#include "Startwick.h"

#include "ModelDescription.h"
#include "ProcessLauncher.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

Startwick::Startwick() = default;

Startwick::~Startwick() = default;

bool Startwick::initializeAppInfo(ModelDescription* database)
{
    modelDescription = database;
    return modelDescription != nullptr;
}

int Startwick::mLaunchQrvWithManual(const QString& appPath, const QString& manual, const QString& anchorName)
{
    const QFileInfo file(manual);
    if (manual.isEmpty() || !file.isFile())
        return -43;
    QUrl url = QUrl::fromLocalFile(file.absoluteFilePath());
    if (!anchorName.isEmpty())
        url.setFragment(anchorName);
    const QString viewer = appPath.isEmpty() ? QStringLiteral("xdg-open") : appPath;
    return ProcessLauncher::shared().startDetached(viewer, {url.toString(QUrl::FullyEncoded)}) ? 0 : -1;
}

void Startwick::setCoApplication(int code, const CoApplication& application)
{
    applications.insert(code, application);
}

void Startwick::setApplInfo(FourCharCode creator, const ApplInformation& information)
{
    applInfos.insert(creator, information);
}

bool Startwick::getApplInfoByCreator(FourCharCode creator, ApplInformation* information) const
{
    const auto found = applInfos.constFind(creator);
    if (found == applInfos.constEnd())
        return false;
    if (information)
        *information = *found;
    return true;
}

namespace {

// Splits an Exec= value into words: spaces part them, double quotes keep a
// word whole and take a backslash before ", `, $ and \. False for an
// unclosed quote.
bool splitExec(const QString& exec, QStringList* words)
{
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < exec.size()
                && QStringLiteral("\"`$\\").contains(exec.at(i + 1))) {
                word += exec.at(++i);
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                word += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            inWord = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (inWord)
                words->append(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted)
        return false;
    if (inWord)
        words->append(word);
    return true;
}

// Exec= words with the field codes put in: %f/%F take `paths`, %u/%U `urls`.
QStringList expandExec(const QString& exec, const QStringList& paths, const QStringList& urls)
{
    QStringList words;
    if (!splitExec(exec, &words) || words.isEmpty())
        return {};
    QStringList out;
    bool placed = false;
    for (const QString& word : std::as_const(words)) {
        if (word == QLatin1String("%F") || word == QLatin1String("%U")) {
            out += word == QLatin1String("%F") ? paths : urls;
            placed = true;
            continue;
        }
        if (word == QLatin1String("%f") || word == QLatin1String("%u")) {
            const QStringList& items = word == QLatin1String("%f") ? paths : urls;
            if (!items.isEmpty())
                out += items.first();
            placed = true;
            continue;
        }
        QString expanded;
        for (qsizetype i = 0; i < word.size(); ++i) {
            if (word.at(i) != QLatin1Char('%') || i + 1 >= word.size()) {
                expanded += word.at(i);
                continue;
            }
            const QChar code = word.at(++i);
            if (code == QLatin1Char('%'))
                expanded += code;
            // Other codes (%i, %c, %k, and the ones inside a word) are dropped.
        }
        if (!expanded.isEmpty() || word.isEmpty())
            out += expanded;
    }
    if (!placed)
        out += paths.isEmpty() ? urls : paths;
    return out;
}

QString desktopExec(const QString& entryPath)
{
    QFile file(entryPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.startsWith(QLatin1String("Exec=")))
            return line.mid(5);
    }
    return {};
}

QStringList absolutePaths(const QStringList& files)
{
    QStringList paths;
    for (const QString& file : files)
        paths += QFileInfo(file).absoluteFilePath();
    return paths;
}

} // namespace

QStringList Startwick::execArguments(const QString& exec, const QStringList& files)
{
    QStringList urls;
    for (const QString& path : files)
        urls += QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    return expandExec(exec, files, urls);
}

int Startwick::startWith(const QString& launchPath, const QStringList& files, const QString& url)
{
    if (launchPath.isEmpty())
        return -43;
    QStringList words;
    if (launchPath.endsWith(QLatin1String(".desktop"))) {
        const QString exec = desktopExec(launchPath);
        words = url.isEmpty() ? execArguments(exec, files) : expandExec(exec, {}, {url});
    } else {
        words = QStringList {launchPath} + (url.isEmpty() ? files : QStringList {url});
    }
    if (words.isEmpty())
        return -43;
    const QString program = words.takeFirst();
    return ProcessLauncher::shared().startDetached(program, words) ? 0 : -1;
}

int Startwick::sendOpenDocument(int code, const QStringList& files) const
{
    const CoApplication application = applications.value(code);
    if (!application.installed)
        return -43;
    return startWith(application.launchPath, absolutePaths(files));
}

QStringList Startwick::mailArguments(const QStringList& files)
{
    QStringList arguments;
    for (const QString& path : absolutePaths(files))
        arguments << QStringLiteral("--attach") << path;
    return arguments;
}

QString Startwick::mailtoWithAttachments(const QStringList& files)
{
    QStringList parts;
    for (const QString& path : absolutePaths(files))
        parts += QStringLiteral("attach=")
            + QString::fromLatin1(QUrl::toPercentEncoding(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)));
    return QStringLiteral("mailto:?") + parts.join(QLatin1Char('&'));
}

int Startwick::sendMail(const QString& mailer, const QStringList& files)
{
    if (mailer.isEmpty())
        return ProcessLauncher::shared().startDetached(QStringLiteral("xdg-email"), mailArguments(files)) ? 0 : -1;
    const int started = startWith(mailer, {}, mailtoWithAttachments(files));
    return started == 0 ? 0 : -1;
}
