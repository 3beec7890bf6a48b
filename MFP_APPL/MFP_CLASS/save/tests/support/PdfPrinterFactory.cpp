/*
 * Gives the print code printers whose output lands in a PDF file, so no device is needed and the
 * page geometry is known.
 */
#include "PdfPrinterFactory.h"

#include <QPageSize>

PdfPrinterFactory::PdfPrinterFactory(QString pdfPath, bool listed)
    : pdfPath(std::move(pdfPath))
    , listed(listed)
{
}

QStringList PdfPrinterFactory::printerNames() const
{
    return listed ? QStringList {QStringLiteral("Test PDF printer")} : QStringList {};
}

std::unique_ptr<QPrinter> PdfPrinterFactory::makePrinter() const
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdfPath);
    // The unit is named as Point, so kMargin counts points here and not millimetres.
    printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                       QMarginsF(kMargin, kMargin, kMargin, kMargin), QPageLayout::Point));
    return printer;
}
