#include "MFPPDFEditWindow.h"

#include "SharedSlot.h"

#include <QLoggingCategory>

namespace {
constinit SharedSlot<MFPPDFEditWindow> sharedMFPPDFEditWindowSlot;
Q_LOGGING_CATEGORY(lcPdfEdit, "tessaro.pdfedit")
} // namespace

MFPPDFEditWindow& MFPPDFEditWindow::sharedPDFEditWindow()
{
    return sharedMFPPDFEditWindowSlot.get();
}

void MFPPDFEditWindow::setSharedForTest(std::unique_ptr<MFPPDFEditWindow> window)
{
    sharedMFPPDFEditWindowSlot.set(std::move(window));
}

void MFPPDFEditWindow::openWindowWithFiles(const QStringList& files)
{
    qCInfo(lcPdfEdit) << "page editor asked to open" << files;
    opened.append(files);
}
