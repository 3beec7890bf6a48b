#pragma once

// For fuzz targets whose parser reads files: one private scratch folder per
// process, with HOME and the XDG folders pointing inside it, so a target
// never touches the real configuration. Inputs are written there under a
// fixed name, replaced on every run.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>

namespace FuzzScratch {

inline const QString& folder()
{
    static const QString path = [] {
        static QTemporaryDir* scratch = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/tessaro-fuzz-XXXXXX"));
        const QString root = scratch->path();
        for (const char* sub : { "home", "config", "data", "cache", "runtime", "work" })
            QDir(root).mkpath(QString::fromLatin1(sub));
        QFile::setPermissions(root + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                | QFileDevice::ExeOwner);
        qputenv("HOME", QFile::encodeName(root + QStringLiteral("/home")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(root + QStringLiteral("/cache")));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root + QStringLiteral("/runtime")));
        return root + QStringLiteral("/work");
    }();
    return path;
}

// Writes the input to the file at `path`, replacing it.
inline void writeFile(const QString& path, const std::uint8_t* data, std::size_t size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        __builtin_trap(); // the scratch folder must work, or the run proves nothing
}

// Writes the input to `name` inside `subFolder` of the scratch folder (made
// when missing) and gives its path.
inline QString writeInput(const QString& name, const std::uint8_t* data, std::size_t size,
    const QString& subFolder = QString())
{
    const QString dir = subFolder.isEmpty() ? folder() : folder() + QLatin1Char('/') + subFolder;
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name;
    writeFile(path, data, size);
    return path;
}

} // namespace FuzzScratch
