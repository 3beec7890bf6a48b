#pragma once

// Hands pictures to the simple OCR application as searchable PDFs, one
// picture per tick of 0.5 s. A job that does not combine writes one PDF per
// picture and hands each over on its tick; a combining job adds every
// picture to one PDF and hands that over, in one request, once 0.5 s have
// passed after its last page.
//
// The PDFs go to the private work folder OCR_WK, named as the save executor
// names every file: written under a hidden temporary, then "temp.pdf",
// "temp_0001.pdf" … (a name another file holds is skipped, never written
// through); a handed-over PDF is deleted a minute later (the application has
// opened it by then), and whatever is left at quit. A stopped job drops the
// PDF it was building; so does Break on the sheet, also while a combined PDF
// waits for its hand-over. Main thread only.

#include "Timer.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class PdfBuilder;

class SimpleOcrSender {
public:
    struct Settings {
        bool combine = false;
        int regionCode = 0;
    };
    // Opens one PDF with the OCR application; 0 when it started.
    using HandOver = std::function<int(const QString& pdf)>;

    // The progress sheet the job reports to: `start` with the number of
    // steps (the pictures, and one more for the hand-over of a combined
    // PDF); `carryOn` and `fileEnd` answer false once Break was pressed.
    class ProgressSheet {
    public:
        virtual ~ProgressSheet();
        virtual void start(int steps) = 0;
        virtual bool carryOn() = 0;
        virtual void fileStart(const QString& name, const QString& folder) = 0;
        virtual bool fileEnd() = 0;
        virtual void end() = 0;
    };

    // `done` runs once when the job has ended, on a later turn of the event
    // loop; `failed` tells whether a hand-over or a PDF failed. Without a
    // `sheet` (not owned) the job reports to the scan engine's save sheet.
    SimpleOcrSender(QStringList files, Settings settings, HandOver handOver, std::function<void(bool failed)> done,
                    ProgressSheet* sheet = nullptr);
    ~SimpleOcrSender();
    SimpleOcrSender(const SimpleOcrSender&) = delete;
    SimpleOcrSender& operator=(const SimpleOcrSender&) = delete;

    // Starts the ticks; the existing files of the list are sent.
    void start();
    // Ends the job at once; the PDF being written is deleted unsent.
    void stop();
    bool isRunning() const { return mTimer.isActive(); }
    int handedOver() const { return mHandedOver; }

    // The work folder, made private when it is missing; empty when it
    // cannot be made.
    static QString workFolder();
    // Deletes what earlier jobs left in the work folder (at quit).
    static void deleteLeftovers();

    // The most pictures one job takes.
    static int fileLimit(bool combine) { return combine ? 99 : 10; }
    // False for a picture over 10,500 pixels a side, one whose resolution is
    // outside what the recognition reads, or one that cannot be read.
    static bool pictureFits(const QString& path);

    // How long a handed-over PDF is kept.
    static constexpr qint64 kKeepAfterHandOverMs = 60'000;

private:
    void step();
    bool openPdf();
    bool closePdf();
    void finish(bool failed);
    void discardPdf();

    QStringList mFiles;
    std::unique_ptr<ProgressSheet> mEngineSheet;
    ProgressSheet* mSheet = nullptr;
    Settings mSettings;
    HandOver mHandOver;
    std::function<void(bool)> mDone;
    int mCurIndex = 0;
    int mHandedOver = 0;
    bool mFailed = false;
    qint64 mWaitFrom = -1;   // when the last page went in, monotonic ms
    std::unique_ptr<PdfBuilder> mBuilder;
    TimerHandle mTimer;
    TimerHandle mDoneCall;
};
