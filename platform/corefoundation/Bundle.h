#pragma once

// The application folder ("bundle"): Tessaro.app/{bin,lib,share/Tessaro}.
// The main bundle is found from /proc/self/exe, two levels up; test programs
// point it at the build's application folder.

#include <QString>
#include <QVariantMap>

class Bundle {
public:
    static const Bundle& mainBundle();
    // Test programs live outside the application folder; they name it here.
    static void setMainBundlePathForTest(const QString& bundlePath);

    QString bundlePath() const { return path; }
    QString executablePath() const;
    QString sharedSupportPath() const;   // Tessaro.app/share/Tessaro
    QString libraryPath() const;         // Tessaro.app/lib
    QString builtInPlugInsPath() const;  // Tessaro.app/lib/plugins

    // The identifier ("org.tessaro.Tessaro4") and the rest of Info.plist.
    QString bundleIdentifier() const;
    QVariantMap infoDictionary() const;
    QString version() const;             // "CFBundleVersion"

    // share/Tessaro/<name>.<type>, or share/Tessaro/<name> when type is empty;
    // empty when no such file exists.
    QString pathForResource(const QString& name, const QString& type = {}) const;

    explicit Bundle(QString bundlePath);

private:
    QString path;
    mutable QVariantMap info;
    mutable bool infoLoaded = false;
};

inline constexpr const char* kMainBundleIdentifier = "org.tessaro.Tessaro4";
