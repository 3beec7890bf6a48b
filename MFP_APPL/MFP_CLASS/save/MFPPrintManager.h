#pragma once

// The process-wide print manager: it owns the print settings in use (in
// memory only), opens the page-setup and print-settings panels, and prints
// lists of picture files one per page (MFPPrintView). It also owns the print
// dialog, made with the manager. Printers come from a factory, which tests
// replace with one that lists a printer and prints to PDF. Main thread only.

#include <QPageLayout>
#include <QPointer>
#include <QPrinter>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class MFPPrintDialog;

class MFPPrintManager {
public:
    // Where printers come from. The default lists the system's printers
    // (an empty list means "no printer") and makes high-resolution printers
    // on the default one.
    class PrinterFactory {
    public:
        virtual ~PrinterFactory();
        virtual QStringList printerNames() const;
        virtual std::unique_ptr<QPrinter> makePrinter() const;
    };

    explicit MFPPrintManager(std::unique_ptr<PrinterFactory> factory = nullptr);
    ~MFPPrintManager();
    MFPPrintManager(const MFPPrintManager&) = delete;
    MFPPrintManager& operator=(const MFPPrintManager&) = delete;

    static MFPPrintManager& sharedManager();
    static void setSharedForTest(std::unique_ptr<MFPPrintManager> manager);
    // At quit, while Qt still runs: the manager holds the dialog.
    static void releaseShared();

    // True when the system knows a printer to print on.
    bool hasPrinter() const { return !_factory->printerNames().isEmpty(); }
    // Back to the settings in effect when the manager was made.
    void resetPrintInfo();
    void openPanelWithFiles(const QStringList& files, bool photo, QWidget* parent);
    void setParrentWindow(QWidget* window);
    void openPageSettingDialog();
    void openPrintSettingDialog();
    // Chooses the turn and the scale from the photo flag and the light path.
    void printFiles(const QStringList& files, bool showPanel);
    // One print operation. False when nothing was printed: no printer,
    // panel cancelled or the printer failed. A picture that cannot be read
    // prints as a blank page, and the user is told once afterwards.
    bool printFiles(const QStringList& files, bool showPanel, float scale);
    void setLightPath(std::int32_t lightPath);
    void setPhotoFlag(std::uint8_t flag);
    void setRotateFlag(std::uint8_t flag);
    // Closes the dialog without asking and without ending a one-click job.
    void endDialog();

    std::int32_t lightPath() const { return _lightPath; }
    std::uint8_t photoFlag() const { return _isPhotoFlag; }
    std::uint8_t rotateFlag() const { return _iRotateWhenFit; }
    QPrinter& printInfo() { return *_printInfo; }
    MFPPrintDialog& dialog();

    // The settings a print operation carries from one printer to another.
    struct Settings {
        QString printerName;
        QPageLayout layout;
        int copies = 1;
        QPrinter::ColorMode colorMode = QPrinter::Color;
        QPrinter::DuplexMode duplex = QPrinter::DuplexNone;
        QPrinter::OutputFormat format = QPrinter::NativeFormat;
        QString outputFileName;
        static Settings of(const QPrinter& printer);
        void applyTo(QPrinter& printer) const;
    };

private:
    QWidget* parentWindow() const { return _parrentWindow.data(); }

    std::unique_ptr<PrinterFactory> _factory;
    std::unique_ptr<QPrinter> _printInfo;
    Settings _dicForPInfo;
    QPointer<QWidget> _parrentWindow;
    QPointer<MFPPrintDialog> _dialog;
    std::int32_t _lightPath = 0;
    std::uint8_t _isPhotoFlag = 0;
    std::uint8_t _iRotateWhenFit = 0;
};
