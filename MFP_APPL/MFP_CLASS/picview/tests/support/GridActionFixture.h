#pragma once

// A computer-view grid over a folder of pictures, shown, with every answer
// of the user scripted: alerts, the overwrite panel, a fresh index, a fresh
// progress sheet and the chosen picture folder pointing at the grid's folder.

#include "Clock.h"
#include "GridFixture.h"
#include "ScriptedAlerts.h"
#include "ScriptedDialogs.h"

#include <QDialog>
#include <QMouseEvent>

#include <functional>

class GridActionFixture : public GridFixture {
public:
    // Answers the overwrite panel by pressing `button`, ticking the apply-to-all box first when asked.
    static std::function<int(QDialog&)> press(const char* button, bool tickAll = false);

protected:
    void SetUp() override;
    void TearDown() override;

    // `count` pictures in `folder()` (IMG_0001.jpg ...), shown in a disk grid.
    void showFolder(int count, QSize visible = QSize(520, 300));
    QString folder() const { return path(QStringLiteral("Pictures/Trips")); }
    // A right-click on record `index`'s picture (-1: on empty space).
    QMouseEvent rightClickOn(qint64 index);
    // Selects exactly the records listed.
    void selectOnly(const QList<qint64>& indexes);
    ManualClock clock;
    ScriptedAlerts* alerts = nullptr;
    ScriptedDialogs* dialogs = nullptr;
    QStringList files;
};

QByteArray fileBytes(const QString& path);
