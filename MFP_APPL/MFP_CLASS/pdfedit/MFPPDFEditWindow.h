#pragma once

// The PDF page editor's window controller, as the save tasks reach it. The
// editor's window is not here yet: opening it records the files it was
// asked to open, in order, so the callers' side works and can be seen.
// Main thread only.

#include <QStringList>

#include <memory>

class MFPPDFEditWindow {
public:
    static MFPPDFEditWindow& sharedPDFEditWindow();
    static void setSharedForTest(std::unique_ptr<MFPPDFEditWindow> window);

    // Opens the editor on `files` (paths of pictures and PDFs).
    void openWindowWithFiles(const QStringList& files);
    // Whether the editor's window is on screen; it never is until the
    // editor's window exists.
    bool isVisible() const { return false; }
    // Every list of files the editor was opened on, first first.
    const QList<QStringList>& openedFiles() const { return opened; }

private:
    QList<QStringList> opened;
};
