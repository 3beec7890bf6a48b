#pragma once

// What the picture-view manager asks of the save and mail pipeline: one
// step of its queue per idle tick and the two save tasks. The pipeline
// registers itself here when it is made; until then there is no queue and
// the save tasks start nothing. Main thread only.

class PicView;

class SaveAndMailQueue {
public:
    virtual ~SaveAndMailQueue();

    // The registered pipeline, or nullptr.
    static SaveAndMailQueue* current();
    // Registers `queue` (not owned); nullptr removes it.
    static void setCurrent(SaveAndMailQueue* queue);

    // Writes or prepares at most one pending file; nothing when the queue is
    // empty.
    virtual void mSaveOrSendMailFiles() = 0;
    // The save and save-as-PDF tasks on the checked pictures of `grid`.
    virtual void mAct_SaveStd(PicView* grid) = 0;
    virtual void mAct_SavePDF(PicView* grid) = 0;
};
