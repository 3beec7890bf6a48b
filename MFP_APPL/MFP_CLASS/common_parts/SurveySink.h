#pragma once

// Where the usage counts go at quit. The product hands them to no one: no
// survey plug-in is loaded, so the default sink does nothing and answers 0.
// Tests install a sink that keeps the text. Main thread only.

#include <QString>

#include <memory>

class SurveySink {
public:
    virtual ~SurveySink();

    // `contents` is the one-line usage text, `name` the application's short
    // name; gives the receiver's result.
    virtual int writeAppInfoWithContents(const QString& contents, const QString& name, int option) = 0;

    static SurveySink& shared();
    static void setSharedForTest(std::unique_ptr<SurveySink> sink);
};

class NullSurveySink final : public SurveySink {
public:
    int writeAppInfoWithContents(const QString&, const QString&, int) override { return 0; }
};
