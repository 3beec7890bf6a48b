#include "MFPPrintManager.h"

#include "SharedSlot.h"
#include "mfpAlert.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTransform>

#include <cmath>
#include <utility>

namespace {

constinit SharedSlot<MFPPrintManager> sharedSlot;

std::optional<QString>& testPrinter()
{
    static std::optional<QString> pdf;
    return pdf;
}

// Size in points of a picture at its own resolution.
QSizeF naturalSize(const QImage& image)
{
    auto points = [](int pixels, int dotsPerMeter) {
        const double dpi = dotsPerMeter > 0 ? dotsPerMeter * 0.0254 : 72.0;
        return pixels * 72.0 / dpi;
    };
    return {points(image.width(), image.dotsPerMeterX()), points(image.height(), image.dotsPerMeterY())};
}

} // namespace

MFPPrintManager& MFPPrintManager::sharedManager()
{
    return sharedSlot.get();
}

void MFPPrintManager::releaseSharedManager()
{
    sharedSlot.reset();
}

void MFPPrintManager::setSharedForTest(std::unique_ptr<MFPPrintManager> manager)
{
    sharedSlot.set(std::move(manager));
}

MFPPrintManager::MFPPrintManager() = default;

MFPPrintManager::~MFPPrintManager()
{
    // Windows can only go while the application still runs.
    if (mDialog && QCoreApplication::instance())
        delete mDialog.data();
}

void MFPPrintManager::setPrinterForTest(std::optional<QString> pdfPath)
{
    testPrinter() = std::move(pdfPath);
}

bool MFPPrintManager::hasPrinter() const
{
    if (testPrinter())
        return !testPrinter()->isEmpty();
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

std::unique_ptr<QPrinter> MFPPrintManager::makePrinter()
{
    if (!testPrinter())
        return std::make_unique<QPrinter>(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    auto pdf = std::make_unique<QPrinter>(QPrinter::HighResolution);
    pdf->setOutputFormat(QPrinter::PdfFormat);
    pdf->setOutputFileName(*testPrinter());
    pdf->setPageSize(QPageSize(QPageSize::A4));
    pdf->setPageMargins(QMarginsF(0, 0, 0, 0));
    return pdf;
}

bool MFPPrintManager::printFiles(const QStringList& paths, bool showPanel, double scale)
{
    if (!hasPrinter()) {
        mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR6_MSG_1"), {}, nullptr, nullptr);
        return false;
    }
    std::unique_ptr<QPrinter> printer = makePrinter();
    if (showPanel) {
        QPrintDialog dialog(printer.get());
        if (dialog.exec() != QDialog::Accepted)
            return false;
    }
    const bool printed = printOn(*printer, paths, scale);
    if (!printed)
        mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR1_MSG_4"), {}, nullptr, nullptr);
    return printed;
}

bool MFPPrintManager::printOn(QPrinter& printer, const QStringList& paths, double scale)
{
    const bool rotate = mRotate;
    // Both are for this print only.
    mRotate = false;
    mLightPath = 0;

    QPainter painter;
    int pages = 0;
    for (const QString& path : paths) {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        QImage image = reader.read();
        if (image.isNull()) {
            qWarning("not printed, the picture cannot be read: %s", qPrintable(path));
            continue;
        }
        if (pages == 0) {
            if (!painter.begin(&printer))
                return false;
        } else if (!printer.newPage()) {
            break;
        }
        const QRectF area = printer.pageLayout().paintRectPixels(printer.resolution());
        const QRectF page(QPointF(0, 0), area.size());
        const bool pagePortrait = page.height() >= page.width();
        const bool picturePortrait = image.height() >= image.width();
        QSizeF points = naturalSize(image);
        if (rotate && pagePortrait != picturePortrait) {
            image = image.transformed(QTransform().rotate(90));
            points.transpose();
        }
        const double pixelsPerPoint = printer.resolution() / 72.0;
        QRectF target;
        if (scale > 0) {
            target = QRectF(QPointF(0, 0), points * scale * pixelsPerPoint);
        } else {
            const QSizeF fitted = points.scaled(page.size(), Qt::KeepAspectRatio);
            target = QRectF(QPointF((page.width() - fitted.width()) / 2, (page.height() - fitted.height()) / 2),
                            fitted);
        }
        painter.save();
        painter.setClipRect(page);
        painter.drawImage(target, image);
        painter.restore();
        ++pages;
    }
    if (painter.isActive())
        painter.end();
    return pages > 0;
}

void MFPPrintManager::openPanelWithFiles(const QStringList& paths, bool photo, QWidget* parent,
                                         std::function<void()> closed)
{
    endDialog();
    mDialogPrinter = makePrinter();
    auto* dialog = new QPrintDialog(mDialogPrinter.get(), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QObject::tr("Print"));
    mDialog = dialog;
    const bool rotate = mRotate;
    QObject::connect(dialog, &QDialog::accepted, dialog, [this, paths, photo, rotate] {
        mRotate = rotate;
        // Photos fill the page; documents print at their size.
        if (!printOn(*mDialogPrinter, paths, photo ? 0.0 : 1.0))
            mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR1_MSG_4"), {}, nullptr, nullptr);
    });
    // The dialog can report its end more than once; the job hears it once.
    auto once = std::make_shared<std::function<void()>>(std::move(closed));
    QObject::connect(dialog, &QDialog::finished, dialog, [once] {
        if (auto call = std::exchange(*once, nullptr))
            call();
    });
    dialog->open();
}

void MFPPrintManager::endDialog()
{
    if (mDialog)
        mDialog->reject();
}
