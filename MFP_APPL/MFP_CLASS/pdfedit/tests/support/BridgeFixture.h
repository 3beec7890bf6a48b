#pragma once

// An image-fix run through the scripted window: pictures in the test's
// folder, a current picture list over them, the selected-image list, and
// the copies the bridge tells the windows above of.

#include "FakeMendpix.h"
#include "MendpixControler.h"
#include "Rosterkeep.h"
#include "SelectedImageList.h"
#include "TempHome.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <ostream>

// A copy the bridge or the page editor announced (copyWritten): the
// sources it replaces and the file written.
struct WrittenCopy {
    QStringList sources;
    QString copy;
    bool operator==(const WrittenCopy&) const = default;
};
void PrintTo(const WrittenCopy& written, std::ostream* out);

// Notes each copy `announcer` tells of in `copies`, for as long as
// `context` lives.
template <typename Announcer>
void noteCopies(Announcer& announcer, QObject& context, QList<WrittenCopy>& copies)
{
    QObject::connect(&announcer, &Announcer::copyWritten, &context,
        [&copies](const QStringList& sources, const QString& copy) { copies.append({ sources, copy }); });
}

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
    std::unique_ptr<Rosterkeep> list;
    QObject observer;
    QList<WrittenCopy> copies;
    int closes = 0;
};
