// Renaming a picture in place in the computer view's grid: the field opens
// over the picture's name, and the record, the storage cache, the
// selected-image list, the index and (in the history view) the history
// follow the file.

#include "GridActionFixture.h"
#include "TestPaths.h"

#include "CIntakery.h"
#include "MFPNameChangeField.h"
#include "ShelfwrightWrapper.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

namespace {

// Renames pictures through the grid's in-place field and checks everything that keeps a copy of
// the path. performNameChangeAction only marks the record; the next drawing opens the field and
// clears the mark, so openField grabs the grid before it asks for the field. finish enters the new
// name and ends the editing, which renames the file, tells the neighbours and closes the field.
// The view modes must be set before that, because they decide whether the history is told.
class GridRename : public GridActionFixture {
protected:
    // Marks record `index` for renaming and draws: the field opens.
    MFPNameChangeField* openField(qint64 index)
    {
        grid->performNameChangeAction({ files[index] });
        // Drawing opens the field.
        grid->grab();
        return grid->nameChangeField();
    }
    void finish(MFPNameChangeField* field, const QString& name)
    {
        field->setStringValue(name);
        field->endEditing(false);
    }
};

TEST_F(GridRename, TheFieldOpensOverTheNameWithoutExtension)
{
    showFolder(3, QSize(400, 200));
    selectOnly({ 1 });
    MFPNameChangeField* field = openField(1);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->stringValue(), QStringLiteral("IMG_0002"));
    EXPECT_EQ(field->srcPath(), files[1]);
    EXPECT_EQ(field->parentWidget(), grid);
    EXPECT_TRUE(neighbours.nameChangeMode);
    EXPECT_EQ(record(1).renamePending, 0);
    // The name's rectangle is in document coordinates; it is moved into the view and widened to
    // whole pixels before it is compared with the widget's geometry.
    const QRect label = grid->viewRect(grid->mGetNameRect(record(1), record(1).itemRect)).toAlignedRect();
    EXPECT_EQ(field->geometry().topLeft(), label.topLeft());
    EXPECT_EQ(field->width(), label.width());

    // A second picture is marked and drawn while the field is still open; the same field must come
    // back.
    grid->performNameChangeAction({ files[2] });
    grid->grab();
    EXPECT_EQ(grid->nameChangeField(), field) << "one field at a time";

    field->setStringValue(QStringLiteral("Beach party"));
    field->selectText();
    QImage picture = scroll->grab().toImage();
    const QString folder = tessaroBinaryPath("/test-output");
    QDir().mkpath(folder);
    EXPECT_TRUE(picture.save(folder + QStringLiteral("/rename-field.png")));
}

TEST_F(GridRename, RecordCacheListAndIndexFollowTheFileAndHistoryOnlyInTheHistoryView)
{
    showFolder(2);
    ShelfwrightWrapper& index = ShelfwrightWrapper::sharedShelfwrightWrapper();
    // Files the picture in the index under its old path, so that there is an entry that has to
    // move with the file.
    ASSERT_EQ(index.easyChangeImage(files[0], 1090000), kIndexNoErr);
    viewModes.setModes(7, 6);
    MFPNameChangeField* field = openField(0);
    ASSERT_NE(field, nullptr);
    finish(field, QStringLiteral("Trip"));

    const QString renamed = folder() + QStringLiteral("/Trip.jpg");
    EXPECT_TRUE(QFileInfo::exists(renamed));
    EXPECT_FALSE(QFileInfo::exists(files[0]));
    EXPECT_EQ(record(0).name, QStringLiteral("Trip.jpg"));
    EXPECT_EQ(record(0).path, renamed);
    EXPECT_EQ(record(0).url, QUrl::fromLocalFile(renamed));
    EXPECT_TRUE(record(0).toolTip.contains(QStringLiteral("Trip.jpg"))) << "tool tip built again";
    QString cached;
    // The cache is asked through the record's own cacheIndex, which must still lead to the same
    // picture after the rename.
    ASSERT_EQ(cache->GetFilePathAt(&cached, 2048, std::int32_t(record(0).cacheIndex)), kNoErr);
    EXPECT_EQ(cached, renamed);
    EXPECT_EQ(neighbours.renamedInList, (QList<std::pair<QString, QString>> { { files[0], renamed } }));
    EXPECT_EQ(neighbours.renamedInHistory, (QList<std::pair<QString, QString>> { { files[0], renamed } }));
    // Starts at a value the index would not give back here, so the code found below must come from
    // the lookup under the new path.
    IndexCode code = -1;
    index.easySearchImage(renamed, &code);
    EXPECT_EQ(code, 1090000);
    EXPECT_TRUE(grid->isChangedName());
    EXPECT_FALSE(neighbours.nameChangeMode);
    EXPECT_EQ(grid->nameChangeField(), nullptr);

    // Only the first mode differs from the rename before, so it alone accounts for the history
    // staying untouched.
    viewModes.setModes(6, 6);
    field = openField(1);
    ASSERT_NE(field, nullptr);
    finish(field, QStringLiteral("Other"));
    EXPECT_TRUE(QFileInfo::exists(folder() + QStringLiteral("/Other.jpg")));
    EXPECT_EQ(neighbours.renamedInHistory.size(), 1) << "the history is not touched outside its view";
    code = 0;
    index.easySearchImage(folder() + QStringLiteral("/Other.jpg"), &code);
    EXPECT_EQ(code, 0) << "an unfiled file stays unfiled";
}

TEST_F(GridRename, ARefusedNameLeavesRecordAndCacheAndClosesTheField)
{
    showFolder(1);
    MFPNameChangeField* field = openField(0);
    ASSERT_NE(field, nullptr);
    alerts->expect(QStringLiteral("IDS_ERROR4_MSG_11"));
    // The colon makes the name unacceptable. The alert is shown and the editing ends all the same,
    // with the record still on its old path and the neighbours told of no rename.
    finish(field, QStringLiteral("a:b"));
    EXPECT_EQ(record(0).path, files[0]);
    EXPECT_TRUE(neighbours.renamedInList.isEmpty());
    EXPECT_EQ(grid->nameChangeField(), nullptr);
    EXPECT_FALSE(neighbours.nameChangeMode);
}

} // namespace
