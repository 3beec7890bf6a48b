#pragma once

// Fixture base: every test runs with its own HOME, XDG folders (the runtime
// folder with mode 0700) and pictures folder inside a fresh temporary folder,
// removed afterwards. TearDown also removes scripted services and test clocks.

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

class TempHome : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString root() const { return dir.path(); }
    QString home() const { return dir.path() + QStringLiteral("/home"); }
    QString pictures() const { return home() + QStringLiteral("/Pictures"); }
    QString runtime() const { return dir.path() + QStringLiteral("/runtime"); }
    // An absolute path below the temporary folder; parents are created.
    QString path(const QString& relative) const;

    // Sets an environment variable for this test only.
    void setEnv(const char* name, const QString& value);

private:
    QTemporaryDir dir;
    std::map<std::string, std::optional<std::string>> saved;
};

// Writes `data` to `path`, creating parent folders; fails the test otherwise.
void writeTestFile(const QString& path, const QByteArray& data);
