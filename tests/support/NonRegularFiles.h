#pragma once

// Files that are not regular files, handed to a reader as if they were
// pictures: a FIFO nobody writes to (a plain open waits for a writer for
// ever) and links to the endless character devices. And a watchdog that
// turns a reader blocked by one of them into a failed test instead of a hung
// program.

#include <QDir>
#include <QFile>
#include <QString>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <sys/stat.h>

struct SpecialFile {
    const char* name;
    QString path;
};

// Makes them in `folder`, each named `stem` plus its kind and `suffix`
// ("photo-fifo.jpg"), so readers that go by the name take them for pictures.
inline std::vector<SpecialFile> makeSpecialFiles(const QString& folder, const QString& stem, const QString& suffix)
{
    std::vector<SpecialFile> files {
        { "fifo", folder + QLatin1Char('/') + stem + QStringLiteral("-fifo") + suffix },
        { "linkToDevZero", folder + QLatin1Char('/') + stem + QStringLiteral("-zero") + suffix },
        { "linkToDevUrandom", folder + QLatin1Char('/') + stem + QStringLiteral("-urandom") + suffix },
    };
    QDir().mkpath(folder);
    const bool made = ::mkfifo(QFile::encodeName(files[0].path).constData(), 0600) == 0
        && QFile::link(QStringLiteral("/dev/zero"), files[1].path)
        && QFile::link(QStringLiteral("/dev/urandom"), files[2].path);
    EXPECT_TRUE(made) << "cannot make the special files in " << qPrintable(folder);
    return files;
}

// Runs `call` on a thread of its own and answers whether it came back. A call
// still blocked after a generous limit is left behind: the answer is false and
// the test fails, where it would otherwise hang. The limit is a watchdog, not
// a measure of speed: a reader that refuses these files answers at once.
inline bool returnsInTime(std::function<void()> call)
{
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> returned = done->get_future();
    std::thread([call = std::move(call), done] {
        call();
        done->set_value();
    }).detach();
    return returned.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
}
