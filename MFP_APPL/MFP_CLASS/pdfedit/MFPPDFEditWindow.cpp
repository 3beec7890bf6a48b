#include "MFPPDFEditWindow.h"

#include "SharedSlot.h"

#include <QLoggingCategory>

namespace {
constinit SharedSlot<MFPPDFEditWindow> sharedSlot;
Q_LOGGING_CATEGORY(lcPdfEdit, "tessaro.pdfedit")
} // namespace

MFPPDFEditWindow& MFPPDFEditWindow::sharedPDFEditWindow()
{
    return sharedSlot.get();
}

void MFPPDFEditWindow::setSharedForTest(std::unique_ptr<MFPPDFEditWindow> window)
{
    sharedSlot.set(std::move(window));
}

void MFPPDFEditWindow::openWindowWithFiles(const QStringList& files)
{
    qCInfo(lcPdfEdit) << "page editor asked to open" << files;
    opened.append(files);
}
