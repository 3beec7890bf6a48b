#pragma once

// An image-fix run through the scripted window: pictures in the test's
// folder, a current picture list over them, and a recording core that
// answers the bridge's questions about the lists.

#include "CoreAccess.h"
#include "FakeMendpix.h"
#include "MendpixControler.h"
#include "Rosterkeep.h"
#include "TempHome.h"

#include <QObject>
#include <QStringList>

#include <memory>

class RecordingCore : public CoreAccess {
public:
    bool isColorCorrectAvailableByPicData(const QUrl& url) override;
    QString selectedImagePath() override { return highlighted; }
    std::int32_t indexAtPath(const QString& path) override { return std::int32_t(listed.indexOf(path)); }
    void clearListViewItemAction(const QString& path, std::int32_t* prepareInsertion) override;
    void setDropDest(std::int32_t index, bool drawIndication) override;
    void mRefreshAfterColorCorrection(const QString& newPath) override;

    QString highlighted;
    QStringList listed; // the selected-image list
    QStringList calls;
    std::int32_t insertion = -1;
};

class BridgeFixture : public TempHome {
protected:
    void SetUp() override;
    void TearDown() override;

    // A JPEG with an Exif block naming `model`.
    QString writeJpegWithExif(const QString& relative, QSize size, QColor color, const QString& model);
    // A current list over `paths`, each checked when its flag says so.
    void makeList(const QStringList& paths, const QList<bool>& checked);
    // Starts a run of the checked (true) or selected (false) pictures with `script`.
    bool run(bool task, FakeMendpix::Script script);

    int closeNotices() const { return closes; }
    std::int32_t usageCount(const QString& name) const;

    RecordingCore core;
    std::unique_ptr<Rosterkeep> list;
    QObject observer;
    int closes = 0;
};
