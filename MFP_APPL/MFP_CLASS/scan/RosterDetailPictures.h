#pragma once

// The detail window's view of a picture-record list: its records' files,
// pictures and trimming frames, and the trimming frame written back.

#include "DetailPictures.h"
#include "Handle.h"
#include "PicData.h"
#include "Rosterkeep.h"

class RosterDetailPictures final : public DetailPictures {
public:
    // The list shown from now on; nullptr shows none.
    void setList(Rosterkeep* list) { mList = list; }
    Rosterkeep* list() const { return mList; }

    qint64 count() const override { return mList ? mList->numOfItems() : 0; }

    std::optional<DetailPicture> pictureAt(qint64 index) const override
    {
        Handle<PicData>* block = mList ? mList->getPicDataH() : nullptr;
        if (!block || index < 0)
            return std::nullopt;
        const HandleLock<PicData> lock(*block);
        if (index >= qint64(lock.size()))
            return std::nullopt;
        const PicData& record = lock[std::size_t(index)];
        return DetailPicture {record.path, record.image, record.thumbnail, record.trimRect};
    }

    void setTrimFrame(qint64 index, const QRectF& frame) override
    {
        if (mList)
            mList->setTrimRatio(frame, index);
    }

private:
    Rosterkeep* mList = nullptr;
};
