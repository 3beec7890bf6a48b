#pragma once

// Printers for the print tests: one named printer is listed, and every
// printer made prints to `pdfPath` in PDF format, A4 portrait with 36-point
// margins, so a page's printable area is 523 x 770 points at (36, 36).
// With `listed` false the system knows no printer.

#include "MFPPrintManager.h"

class PdfPrinterFactory final : public MFPPrintManager::PrinterFactory {
public:
    explicit PdfPrinterFactory(QString pdfPath, bool listed = true);
    QStringList printerNames() const override;
    std::unique_ptr<QPrinter> makePrinter() const override;

    static constexpr double kMargin = 36;

private:
    QString pdfPath;
    bool listed;
};
