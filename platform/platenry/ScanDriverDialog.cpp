/*
 * Shows the device's options as a form, writes each edit straight to the device, and takes
 * previews on a second thread. An edit goes from the editor's handler to the device and then to
 * rebuildLater(), which recreates the form. A preview goes from startPreview() through the thread
 * and MainThread::post() to finishPreview(); meanwhile the form, Preview and Scan are disabled, so
 * the two threads do not use the device together. The finished flag marks a dialog that has been
 * decided and blocks a later scan, preview or dismissal. The preview thread uses the device and a
 * flag inside the dialog, so it must be joined before the dialog is destroyed.
 */
#include "ScanDriverDialog_p.h"

#include "LocalizedString.h"
#include "MainThread.h"
#include "PageImage_p.h"
#include "SaneDevice_p.h"
#include "ScanWorker_p.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>
#include <cstring>

namespace {
// Side of the square preview area in pixels; a page of 200 by 400 pixels is scaled to 160 by 320
// to fit.
constexpr int kPreviewSide = 320;
}

ScanDriverDialog::ScanDriverDialog(SaneDevice& device) : device(device)
{
    setObjectName(QStringLiteral("ScanDriverDialog"));
    setWindowTitle(LocalizedString(QStringLiteral("IDS_PLATENRY_DRIVER_TITLE")).arg(device.name()));
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    formHost = new QWidget(scroll);
    form = new QFormLayout(formHost);
    scroll->setWidget(formHost);
    scroll->setMinimumWidth(360);

    previewLabel = new QLabel(this);
    previewLabel->setObjectName(QStringLiteral("previewArea"));
    previewLabel->setFixedSize(kPreviewSide, kPreviewSide);
    previewLabel->setAlignment(Qt::AlignCenter);
    previewLabel->setFrameShape(QFrame::StyledPanel);

    previewButton = new QPushButton(LocalizedString(QStringLiteral("IDS_PLATENRY_PREVIEW")), this);
    previewButton->setObjectName(QStringLiteral("previewButton"));
    scanButton = new QPushButton(LocalizedString(QStringLiteral("IDS_PLATENRY_SCAN")), this);
    scanButton->setObjectName(QStringLiteral("scanButton"));
    scanButton->setDefault(true);
    auto* cancelButton = new QPushButton(LocalizedString(QStringLiteral("IDS_PLATENRY_CANCEL")), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));

    connect(previewButton, &QPushButton::clicked, this, &ScanDriverDialog::startPreview);
    connect(scanButton, &QPushButton::clicked, this, [this] {
        if (previewRunning || finished)
            return;
        // Set before the signal goes out, so a reject() that follows finds the dialog decided and
        // emits no dismissed().
        finished = true;
        hide();
        emit scanRequested();
    });
    connect(cancelButton, &QPushButton::clicked, this, &ScanDriverDialog::reject);

    auto* content = new QHBoxLayout;
    content->addWidget(scroll, 1);
    content->addWidget(previewLabel);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(previewButton);
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    buttons->addWidget(scanButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(content, 1);
    layout->addLayout(buttons);
    buildForm();
}

ScanDriverDialog::~ScanDriverDialog()
{
    // Destroying a std::thread that is still joinable ends the program, and the thread holds a
    // pointer to previewCancelled.
    stopPreview();
}

// Raises the flag that readPage() was given, then blocks the caller until the thread has ended.
// previewRunning stays set: the finishPreview() call already posted clears it, if the dialog still
// exists by then.
void ScanDriverDialog::stopPreview()
{
    previewCancelled = true;
    if (previewThread.joinable())
        previewThread.join();
}

// Hides without going through reject(), so no signal is emitted. Deletion waits for the event
// loop, which lets a slot connected to one of the dialog's own signals call this.
void ScanDriverDialog::stopAndClose()
{
    finished = true;
    stopPreview();
    hide();
    deleteLater();
}

// Cancel, Escape and the window's close button all arrive here. The preview thread is joined
// before dismissed() is emitted, so the receiver finds the device no longer used by it.
void ScanDriverDialog::reject()
{
    if (finished)
        return;
    finished = true;
    stopPreview();
    QDialog::reject();
    emit dismissed();
}

void ScanDriverDialog::rebuildLater()
{
    // Changing an option may change others; the form is rebuilt after the
    // editor's own signal has returned.
    if (rebuildPending)
        return;
    // Several edits before the event loop runs again share one rebuild.
    rebuildPending = true;
    QPointer<ScanDriverDialog> self(this);
    MainThread::post([self] {
        if (self) {
            self->rebuildPending = false;
            self->buildForm();
        }
    });
}

// The order of the tests matters: an option with several values gets only a placeholder label, and
// a number with a list of choices gets a combo box, not a spin box. Each editor receives its value
// before its signal is connected, so filling the form writes nothing to the device. Handlers copy
// the name because the option itself belongs to buildForm()'s temporary list.
QWidget* ScanDriverDialog::editorFor(const SaneOptionInfo& option)
{
    const QString name = option.name;
    QWidget* editor = nullptr;
    if (option.valueCount > 1) {
        editor = new QLabel(QStringLiteral("…"));
    } else if (option.type == SaneOptionInfo::Type::Bool) {
        auto* box = new QCheckBox;
        box->setChecked(option.value.toBool());
        connect(box, &QCheckBox::toggled, this, [this, name](bool on) {
            device.setFromVariant(name, on);
            rebuildLater();
        });
        editor = box;
    } else if (!option.choices.isEmpty()) {
        auto* combo = new QComboBox;
        for (const QVariant& choice : option.choices)
            combo->addItem(choice.toString(), choice);
        // findData() gives -1 for a value that is not among the choices; the first entry is then
        // shown, but not sent to the device.
        combo->setCurrentIndex(std::max(0, combo->findData(option.value)));
        connect(combo, &QComboBox::activated, this, [this, name, combo](int index) {
            device.setFromVariant(name, combo->itemData(index));
            rebuildLater();
        });
        editor = combo;
    } else if (option.type == SaneOptionInfo::Type::Fixed) {
        auto* spin = new QDoubleSpinBox;
        // Decimals come first because the spin box rounds its range and value to them: 215.88
        // shows as 215.9.
        spin->setDecimals(1);
        spin->setRange(option.minimum.value_or(-1e6), option.maximum.value_or(1e6));
        spin->setValue(option.value.toDouble());
        // editingFinished comes on Return or loss of focus, so half-typed numbers do not reach the
        // device.
        connect(spin, &QDoubleSpinBox::editingFinished, this, [this, name, spin] {
            device.setFromVariant(name, spin->value());
            rebuildLater();
        });
        editor = spin;
    } else if (option.type == SaneOptionInfo::Type::Int) {
        auto* spin = new QSpinBox;
        // The range must be set before the value: the spin box's default of 0 to 99 would cut a
        // resolution of 300 down to 99.
        spin->setRange(static_cast<int>(option.minimum.value_or(INT_MIN)), static_cast<int>(option.maximum.value_or(INT_MAX)));
        spin->setValue(option.value.toInt());
        connect(spin, &QSpinBox::editingFinished, this, [this, name, spin] {
            device.setFromVariant(name, spin->value());
            rebuildLater();
        });
        editor = spin;
    } else {
        auto* line = new QLineEdit(option.value.toString());
        connect(line, &QLineEdit::editingFinished, this, [this, name, line] {
            device.setFromVariant(name, line->text());
            rebuildLater();
        });
        editor = line;
    }
    editor->setObjectName(name);
    editor->setToolTip(option.description);
    editor->setEnabled(option.active && option.settable);
    return editor;
}

// removeRow() deletes the row's widgets, including an editor whose signal may have asked for the
// rebuild. Editor handlers must therefore go through rebuildLater() and not call this directly.
void ScanDriverDialog::buildForm()
{
    while (form->rowCount() > 0)
        form->removeRow(0);
    for (const SaneOptionInfo& option : device.describe()) {
        if (option.type == SaneOptionInfo::Type::Group) {
            auto* title = new QLabel(QStringLiteral("<b>%1</b>").arg(option.title.toHtmlEscaped()));
            form->addRow(title);
            continue;
        }
        // A button has no value to edit, and an option without a name could not be addressed by
        // the handlers.
        if (option.type == SaneOptionInfo::Type::Button || option.name.isEmpty())
            continue;
        form->addRow(option.title.isEmpty() ? option.name : option.title, editorFor(option));
    }
}

void ScanDriverDialog::startPreview()
{
    if (previewRunning || finished)
        return;
    // Assigning to a std::thread that is still joinable would end the program.
    if (previewThread.joinable())
        previewThread.join();
    previewRunning = true;
    // The device belongs to the preview thread until the preview arrives.
    formHost->setEnabled(false);
    previewButton->setEnabled(false);
    scanButton->setEnabled(false);
    previewCancelled = false;
    device.setNumber(QStringLiteral("preview"), 1);
    // The dialog may be deleted between the post and its delivery, so the posted call checks this
    // pointer on the main thread.
    QPointer<ScanDriverDialog> self(this);
    auto run = [self, device = &device, cancelled = &previewCancelled] {
        QImage image;
        try {
            RawPage page;
            if (ScanWorker::readPage(*device, *cancelled, &page) == SANE_STATUS_GOOD)
                image = toImage(page);
        } catch (...) {
            // Out of memory for the preview, or the like: the dialog shows no preview rather than ending.
            image = QImage();   // no preview rather than a crash
        }
        // Ends the SANE scan after success and failure alike, before the main thread is told that
        // it may use the device again.
        device->cancel();
        MainThread::post([self, image] {
            if (self)
                self->finishPreview(image);
        });
    };
    try {
        previewThread = std::thread(run);
    } catch (...) {
        // A thread that cannot be started: the preview ends empty and the dialog stays usable.
        finishPreview(QImage());
    }
}

// Also called directly when no thread could be started, hence the joinable() test. The join must
// precede the device call below. A null image clears the stored preview but leaves the label as it
// was, and previewArrived() is emitted either way.
void ScanDriverDialog::finishPreview(const QImage& image)
{
    if (previewThread.joinable())
        previewThread.join();
    previewRunning = false;
    device.setNumber(QStringLiteral("preview"), 0);
    formHost->setEnabled(true);
    previewButton->setEnabled(true);
    scanButton->setEnabled(true);
    // Disabling the buttons moved the keyboard focus on to Cancel, where
    // Return would close the window: after a preview, Return scans.
    scanButton->setFocus();
    preview = image;
    if (!image.isNull())
        previewLabel->setPixmap(QPixmap::fromImage(image.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    emit previewArrived();
}

QImage ScanDriverDialog::toImage(const RawPage& page)
{
    if (!page.isValid())
        return {};
    QImage image;
    if (page.isBilevel()) {
        image = QImage(page.width, page.height, QImage::Format_Mono);
        image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});   // SANE: 1 is black
    } else {
        image = QImage(page.width, page.height, page.channels == 3 ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
    }
    // Rows are copied one by one because QImage pads its lines to 4 bytes while the page has its
    // own bytesPerLine. An RGB row of 10 pixels copies 30 bytes into a 32-byte line; a bilevel one
    // copies (10 + 7) / 8 = 2.
    const int rowBytes = page.isBilevel() ? (page.width + 7) / 8 : page.width * page.channels;
    for (int y = 0; y < page.height; ++y)
        std::memcpy(image.scanLine(y), page.data.data() + static_cast<std::size_t>(y) * page.bytesPerLine,
                    static_cast<std::size_t>(rowBytes));
    return image;
}
