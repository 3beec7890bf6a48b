#pragma once

// An image-fix run through the scripted window: pictures in the test's
// folder, a current picture list over them, the selected-image list, and a
// recording core that answers the bridge's questions about the lists.

#include "CoreAccess.h"
#include "FakeMendpix.h"
#include "MendpixControler.h"
#include "Rosterkeep.h"
#include "SelectedImageList.h"
#include "TempHome.h"

#include <QObject>
#include <QStringList>

#include <memory>

// Answers for the picture-view manager and the browser over `selected`,
// the selected-image list, which it keeps like they do.
class RecordingCore : public CoreAccess {
public:
    explicit RecordingCore(SelectedImageList& selected) : selected(selected) { }
    void clearListViewItemAction(const QString& path, std::int32_t* prepareInsertion) override;
    void mRefreshAfterColorCorrection(const QString& newPath) override;

    // The listed paths, in order.
    QStringList listed() const;

    SelectedImageList& selected;
    QStringList calls;
};

// Makes `paths`, in order, the whole of the selected-image list.
void fillSelectedImageList(SelectedImageList& selected, const QStringList& paths);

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

    SelectedImageList selected;
    RecordingCore core { selected };
    std::unique_ptr<Rosterkeep> list;
    QObject observer;
    int closes = 0;
};
