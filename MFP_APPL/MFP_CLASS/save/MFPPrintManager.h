#pragma once

// Prints picture files, one picture per page, on the system's printers
// (Qt PrintSupport). A copy job prints straight to the default printer at a
// given scale; a print job opens the print dialog over its parent window and
// hears when that dialog closes. The light path and the turn flag are kept
// for the next print and then reset. Main thread only.
//
// Scale: a positive value prints the picture at that multiple of its size at
// its own resolution (72 dpi when it has none), from the top-left corner of
// the printable area; 0 or less fits it into the printable area, centred.

#include <QPointer>
#include <QPrintDialog>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QPrinter;
class QWidget;

class MFPPrintManager {
public:
    static MFPPrintManager& sharedManager();
    // At quit, while the windows still exist: closes the dialog, drops the manager.
    static void releaseSharedManager();
    static void setSharedForTest(std::unique_ptr<MFPPrintManager> manager);

    // Tests print into the PDF file `pdfPath` (an A4 sheet without margins)
    // in place of a printer; an empty path stands for a system without
    // printers, nullopt gives the system's printers back.
    static void setPrinterForTest(std::optional<QString> pdfPath);

    MFPPrintManager();
    ~MFPPrintManager();
    MFPPrintManager(const MFPPrintManager&) = delete;
    MFPPrintManager& operator=(const MFPPrintManager&) = delete;

    void setLightPath(std::int32_t lightPath) { mLightPath = lightPath; }
    std::int32_t lightPath() const { return mLightPath; }
    // Turn a picture a quarter when its orientation differs from the page's.
    void setRotateFlag(bool rotate) { mRotate = rotate; }

    // True when the system knows a printer to print on.
    bool hasPrinter() const;

    // Prints `paths`; with `showPanel` the print panel runs first and Cancel
    // prints nothing. False, after "IDS_ERROR6_MSG_1" and nothing else, when
    // there is no printer; false after "IDS_ERROR1_MSG_4" when no page could
    // be printed.
    bool printFiles(const QStringList& paths, bool showPanel, double scale);

    // Opens the print dialog on `paths` over `parent`. `closed` runs once when
    // the dialog closes, printed or not; a dialog already open is closed first.
    void openPanelWithFiles(const QStringList& paths, bool photo, QWidget* parent, std::function<void()> closed = {});
    bool isPanelOpen() const { return !mDialog.isNull(); }
    QPrintDialog* panel() const { return mDialog.data(); }
    // Closes the print dialog without printing.
    void endDialog();

private:
    static std::unique_ptr<QPrinter> makePrinter();
    bool printOn(QPrinter& printer, const QStringList& paths, double scale);

    std::int32_t mLightPath = 0;
    bool mRotate = false;
    QPointer<QPrintDialog> mDialog;
    std::unique_ptr<QPrinter> mDialogPrinter;
};
