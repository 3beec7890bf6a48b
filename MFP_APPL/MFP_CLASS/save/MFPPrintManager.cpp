/*
 * Keeps one set of print settings and runs print operations with them. The shorter printFiles()
 * picks turn and scale from the flags; its overload makes a separate printer, shows the panel on
 * it if asked and hands it to an MFPPrintView. The page setup and print settings panels work on
 * the kept printer directly. Flags and parent window are state that callers set before printing,
 * and the dialog resets the photo flag and light path when it closes.
 */
#include "MFPPrintManager.h"

#include "DialogService.h"
#include "LocalizedString.h"
#include "MFPPrintDialog.h"
#include "MFPPrintView.h"
#include "mfpAlert.h"

#include "SharedSlot.h"

#include <QPrinterInfo>

namespace {
constinit SharedSlot<MFPPrintManager> sharedMFPPrintManagerSlot;
} // namespace

MFPPrintManager::PrinterFactory::~PrinterFactory() = default;

QStringList MFPPrintManager::PrinterFactory::printerNames() const
{
    return QPrinterInfo::availablePrinterNames();
}

std::unique_ptr<QPrinter> MFPPrintManager::PrinterFactory::makePrinter() const
{
    return std::make_unique<QPrinter>(QPrinter::HighResolution);
}

// QPrinter cannot be copied, so its settings are read into this value and applied to another
// printer. The page range is not among them, so a range chosen for one print does not carry over.
MFPPrintManager::Settings MFPPrintManager::Settings::of(const QPrinter& printer)
{
    Settings settings;
    settings.printerName = printer.printerName();
    settings.layout = printer.pageLayout();
    settings.copies = printer.copyCount();
    settings.colorMode = printer.colorMode();
    settings.duplex = printer.duplex();
    settings.format = printer.outputFormat();
    settings.outputFileName = printer.outputFileName();
    return settings;
}

void MFPPrintManager::Settings::applyTo(QPrinter& printer) const
{
    // The format first: choosing a printer or a format resets the others.
    printer.setOutputFormat(format);
    // Qt switches the format with the name: an empty name selects PDF and a valid one native
    // output, either of which could undo the format set above.
    if (format == QPrinter::NativeFormat && !printerName.isEmpty())
        printer.setPrinterName(printerName);
    printer.setOutputFileName(outputFileName);
    printer.setPageLayout(layout);
    printer.setCopyCount(copies);
    printer.setColorMode(colorMode);
    printer.setDuplex(duplex);
}

// Member order matters: the printer comes from the factory, and the snapshot for resetPrintInfo()
// from that printer.
MFPPrintManager::MFPPrintManager(std::unique_ptr<PrinterFactory> factory)
    : _factory(factory ? std::move(factory) : std::make_unique<PrinterFactory>())
    , _printInfo(_factory->makePrinter())
    , _dicForPInfo(Settings::of(*_printInfo))
{
}

// Runs before the members go, so the dialog's reference to the manager still holds. The pointer is
// null if Qt has already deleted the dialog with a parent.
MFPPrintManager::~MFPPrintManager()
{
    delete _dialog.data();
}

MFPPrintManager& MFPPrintManager::sharedManager()
{
    return sharedMFPPrintManagerSlot.get();
}

void MFPPrintManager::setSharedForTest(std::unique_ptr<MFPPrintManager> manager)
{
    sharedMFPPrintManagerSlot.set(std::move(manager));
}

void MFPPrintManager::releaseShared()
{
    sharedMFPPrintManagerSlot.reset();
}

// Made on first use, and again if the earlier dialog was deleted, since the QPointer is then null.
MFPPrintDialog& MFPPrintManager::dialog()
{
    if (!_dialog)
        _dialog = new MFPPrintDialog(*this);
    return *_dialog;
}

void MFPPrintManager::resetPrintInfo()
{
    _dicForPInfo.applyTo(*_printInfo);
}

void MFPPrintManager::openPanelWithFiles(const QStringList& files, bool photo, QWidget* parent)
{
    dialog().openPanelWithFiles(files, photo, parent);
}

void MFPPrintManager::setParrentWindow(QWidget* window)
{
    _parrentWindow = window;
}

// The panels change the settings in use in place; cancelling them keeps
// what was there.
void MFPPrintManager::openPageSettingDialog()
{
    DialogService::shared().runPageLayout(*_printInfo, parentWindow());
}

void MFPPrintManager::openPrintSettingDialog()
{
    DialogService::shared().runPrintPanel(*_printInfo, parentWindow());
}

// Photo mode turns and fits. Otherwise there is no turn, and the scale is 1 unless the light path
// is 1, which fits to the page. The rotate flag is overwritten here, so a value from
// setRotateFlag() lasts only for direct calls of the overload.
void MFPPrintManager::printFiles(const QStringList& files, bool showPanel)
{
    float scale = 1.0f;
    if (_isPhotoFlag != 0) {
        _iRotateWhenFit = 1;
        scale = MFPPrintView::kFitToPage;
    } else {
        _iRotateWhenFit = 0;
        if (_lightPath == 1)
            scale = MFPPrintView::kFitToPage;
    }
    printFiles(files, showPanel, scale);
}

bool MFPPrintManager::printFiles(const QStringList& files, bool showPanel, float scale)
{
    if (_factory->printerNames().isEmpty()) {
        mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_NO_PRINTER"), {}, nullptr, nullptr);
        return false;
    }
    // The operation prints on a printer of its own, so the settings in use
    // change only when the user chose in the print panel and the print ran.
    const std::unique_ptr<QPrinter> operation = _factory->makePrinter();
    Settings::of(*_printInfo).applyTo(*operation);
    if (showPanel && !DialogService::shared().runPrintPanel(*operation, parentWindow()))
        return false;

    MFPPrintView view(operation->pageLayout().paintRectPoints().size());
    view.setRotateFlag(_iRotateWhenFit);
    view.setPrintScale(scale);
    view.setPhotoFlag(_isPhotoFlag);
    view.setLightPath(_lightPath);
    view.setPrintFiles(files);
    const bool printed = view.print(*operation);
    // Without the panel the operation still has the settings it was given, so nothing needs
    // copying back.
    if (printed && showPanel)
        Settings::of(*operation).applyTo(*_printInfo);
    // Told once, after the print, rather than page by page.
    if (!view.unreadableFiles().isEmpty())
        mfp_Alert_StdOkAlert_Filled(
            2, QStringLiteral("IDS_PRINT_UNREADABLE_MSG_1"),
            LocalizedString(QStringLiteral("IDS_PRINT_UNREADABLE_MSG_1")).arg(view.unreadableFiles().join(QLatin1Char('\n'))),
            parentWindow());
    return printed;
}

void MFPPrintManager::setLightPath(std::int32_t lightPath)
{
    _lightPath = lightPath;
}

void MFPPrintManager::setPhotoFlag(std::uint8_t flag)
{
    _isPhotoFlag = flag;
}

void MFPPrintManager::setRotateFlag(std::uint8_t flag)
{
    _iRotateWhenFit = flag;
}

void MFPPrintManager::endDialog()
{
    if (_dialog)
        _dialog->close();
}
