// Gathers the mail programs as each mail-kind opening of the one-click
// window does (the mailto: handlers of Startwick::updateMailApplInfo, found
// by mailtoEntryFiles over the XDG folders in the environment) and writes
// their entry file names, one a line, sorted, to the report file. It is
// built from the entry readers' own sources and Qt Core alone, so a run
// costs what the search costs, not the start of the whole launcher layer.
//
//   tessaro-mail-apps <report> [rounds]
//
// With rounds above 1 the gathering is repeated, as a window opened that
// many times; the report holds the last round's list.

#include "MailtoEntries.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: tessaro-mail-apps <report> [rounds]\n");
        return 2;
    }
    const int rounds = argc == 3 ? std::max(1, std::atoi(argv[2])) : 1;
    QStringList files;
    for (int round = 0; round < rounds; ++round)
        files = mailtoEntryFiles();
    QStringList names;
    for (const QString& file : files)
        names.append(QFileInfo(file).fileName());
    names.sort();
    QFile report(QString::fromLocal8Bit(argv[1]));
    if (!report.open(QIODevice::WriteOnly))
        return 1;
    report.write(names.join(QLatin1Char('\n')).toUtf8() + '\n');
    return report.error() == QFile::NoError ? 0 : 1;
}
