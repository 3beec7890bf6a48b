// Gathers the mail programs as each mail-kind opening of the one-click
// window does (Startwick::updateMailApplInfo over the desktop entries of the
// XDG folders in the environment) and writes their entry file names, one a
// line, sorted, to the report file.
//
//   tessaro-mail-apps <report> [rounds]
//
// With rounds above 1 the gathering is repeated, as a window opened that
// many times; the report holds the last round's list.

#include "Startwick.h"

#include "ObjectTable.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: tessaro-mail-apps <report> [rounds]\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    const int rounds = argc == 3 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 1;
    Startwick startwick;
    for (int round = 0; round < rounds; ++round)
        startwick.updateMailApplInfo(nullptr);
    QStringList names;
    for (const MailApplEntry& record : startwick.mailApplH()->values()) {
        if (record.inUse)
            names.append(QFileInfo(ObjectTable::shared().string(record.url)).fileName());
    }
    names.sort();
    QFile report(QString::fromLocal8Bit(argv[1]));
    if (!report.open(QIODevice::WriteOnly))
        return 1;
    report.write(names.join(QLatin1Char('\n')).toUtf8() + '\n');
    return report.error() == QFile::NoError ? 0 : 1;
}
