#include "MendpixWindow.h"

#include "MendpixCorrections.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTransform>
#include <QVBoxLayout>

#include <cstring>
#include <vector>

namespace {

// A copy of the pixels the application handed out (24-bit colour or 8-bit grey).
QImage imageFromBitmap(const MXAPI_BMPINFOHEADER& header, const void* pixels)
{
    if (!pixels || header.height == 0 || header.width == 0 || header.width > 1u << 16 || header.height > 1u << 16)
        return {};
    const auto format = header.bitsPerPixel == 8 ? QImage::Format_Grayscale8 : QImage::Format_RGB888;
    const qsizetype rowBytes = qsizetype(header.imageSize / header.height);
    const qsizetype needed = qsizetype(header.width) * (header.bitsPerPixel / 8);
    if ((header.bitsPerPixel != 8 && header.bitsPerPixel != 24) || rowBytes < needed)
        return {};
    QImage image(int(header.width), int(header.height), format);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), static_cast<const char*>(pixels) + y * rowBytes, std::size_t(needed));
    return image;
}

} // namespace

MendpixWindow::MendpixWindow(const MXAPI_FUNCLIST& functions, const QRect& frame)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint)
    , _functions(functions)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Image Fix"));
    std::int32_t count = 0;
    _functions.GetImageCount(&count);
    for (std::int32_t i = 1; i <= count; ++i) {
        char* name = nullptr;
        char* path = nullptr;
        if (_functions.GetImageFileName(std::uint32_t(i), &name, &path) == kMXResultOK) {
            _names.append(QString::fromUtf8(name));
            _paths.append(QString::fromUtf8(path));
        } else {
            _names.append(QString());
            _paths.append(QString());
        }
        _functions.ReleaseImageFileName(std::uint32_t(i), name, path);
    }

    _list = new QListWidget;
    _list->addItems(_names);
    _list->setFixedWidth(180);
    _preview = new QLabel;
    _preview->setObjectName(QStringLiteral("Preview"));
    _preview->setAlignment(Qt::AlignCenter);
    _preview->setMinimumSize(360, 300);
    _preview->setStyleSheet(QStringLiteral("background: #303030;"));
    _status = new QLabel;
    _status->setWordWrap(true);

    auto* left = new QPushButton(QStringLiteral("Turn Left"));
    auto* right = new QPushButton(QStringLiteral("Turn Right"));
    _autoButton = new QPushButton(QStringLiteral("Auto Correct"));
    _brightness = new QSlider(Qt::Horizontal);
    _contrast = new QSlider(Qt::Horizontal);
    for (QSlider* slider : { _brightness, _contrast })
        slider->setRange(-100, 100);
    auto* saveButton = new QPushButton(QStringLiteral("Save"));
    auto* closeButton = new QPushButton(QStringLiteral("Close"));
    saveButton->setObjectName(QStringLiteral("save"));

    // Corrections come only from a registered engine.
    const bool corrections = MendpixCorrections::registered() != nullptr;
    _autoButton->setEnabled(corrections);
    _brightness->setEnabled(corrections);
    _contrast->setEnabled(corrections);

    auto* tools = new QVBoxLayout;
    tools->addWidget(left);
    tools->addWidget(right);
    tools->addWidget(_autoButton);
    auto* sliders = new QFormLayout;
    sliders->addRow(QStringLiteral("Brightness"), _brightness);
    sliders->addRow(QStringLiteral("Contrast"), _contrast);
    tools->addLayout(sliders);
    tools->addStretch();
    tools->addWidget(saveButton);
    tools->addWidget(closeButton);

    auto* row = new QHBoxLayout;
    row->addWidget(_list);
    row->addWidget(_preview, 1);
    row->addLayout(tools);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row, 1);
    layout->addWidget(_status);

    connect(_list, &QListWidget::currentRowChanged, this, [this](int index) { choose(index); });
    connect(left, &QPushButton::clicked, this, [this] { turn(-1); });
    connect(right, &QPushButton::clicked, this, [this] { turn(1); });
    connect(_autoButton, &QPushButton::clicked, this, [this] { autoCorrect(); });
    for (QSlider* slider : { _brightness, _contrast })
        connect(slider, &QSlider::valueChanged, this, [this] { adjust(_brightness->value(), _contrast->value()); });
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);

    if (frame.width() > 0 && frame.height() > 0)
        setGeometry(frame);
    else
        resize(760, 420);
    if (!_names.isEmpty())
        _list->setCurrentRow(0);
}

MendpixWindow::~MendpixWindow() = default;

void MendpixWindow::choose(int row)
{
    if (row < 0 || row >= _names.size() || row == _current)
        return;
    _current = row;
    _autoCorrected = false;
    MXAPI_IMAGEINFO info {};
    MXAPI_BMPINFOHEADER* header = nullptr;
    void* pixels = nullptr;
    const std::uint32_t index = std::uint32_t(row + 1);
    if (_functions.GetImage(index, &info, &header, &pixels) == kMXResultOK && header) {
        _image = imageFromBitmap(*header, pixels);
        _functions.ReleaseImage(index);
    } else {
        _image = QImage();
    }
    _base = _image;
    _status->setText(_image.isNull() ? QStringLiteral("This picture cannot be shown.") : QString());
    if (_list->currentRow() != row)
        _list->setCurrentRow(row);
    showImage();
}

void MendpixWindow::turn(int quarterTurns)
{
    if (_image.isNull())
        return;
    const QTransform turning = QTransform().rotate(90.0 * quarterTurns);
    _image = _image.transformed(turning);
    _base = _base.transformed(turning);
    showImage();
}

bool MendpixWindow::autoCorrect()
{
    MendpixCorrections* engine = MendpixCorrections::registered();
    if (!engine || _base.isNull())
        return false;
    QImage corrected = _base;
    if (!engine->autoCorrect(corrected))
        return false;
    _base = corrected;
    _autoCorrected = true;
    return adjust(_brightness->value(), _contrast->value());
}

bool MendpixWindow::adjust(int brightness, int contrast)
{
    MendpixCorrections* engine = MendpixCorrections::registered();
    if (!engine || _base.isNull())
        return false;
    QImage adjusted = _base;
    const bool done = (brightness == 0 && contrast == 0) || engine->brightnessContrast(adjusted, brightness, contrast);
    if (done)
        _image = adjusted;
    showImage();
    return done;
}

void MendpixWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The picture is fitted to the preview's size, which the window's first
    // layout and every resize change.
    showImage();
}

void MendpixWindow::showImage()
{
    if (_image.isNull()) {
        _preview->setPixmap(QPixmap());
        return;
    }
    _preview->setPixmap(QPixmap::fromImage(
        _image.scaled(_preview->size() - QSize(8, 8), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

std::int32_t MendpixWindow::save()
{
    if (_current < 0 || _image.isNull())
        return kMXResultFailed;
    const QFileInfo source(_paths.value(_current));
    const QImage rgb = _image.convertToFormat(QImage::Format_RGB888);
    const qsizetype rowBytes = rgb.bytesPerLine();
    std::vector<unsigned char> pixels(std::size_t(rowBytes) * std::size_t(rgb.height()));
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(pixels.data() + y * rowBytes, rgb.constScanLine(y), std::size_t(rowBytes));
    MXAPI_BMPINFOHEADER header {};
    header.size = sizeof header;
    header.width = std::uint64_t(rgb.width());
    header.height = std::uint64_t(rgb.height());
    header.planes = 1;
    header.bitsPerPixel = 24;
    header.imageSize = std::uint32_t(pixels.size());
    MXAPI_IMAGEINFO info {};
    info.bitsPerSample = 8;
    info.autoCorrected = _autoCorrected ? 1 : 0;
    const QString suffix = source.suffix().toLower();
    const std::int32_t type = suffix == QLatin1String("tif") || suffix == QLatin1String("tiff") ? kMXFileTypeTIFF
                                                                                                : kMXFileTypeJPEG;
    const std::int32_t result = _functions.SaveImage(_current + 1, source.completeBaseName().toUtf8().constData(),
        source.absolutePath().toUtf8().constData(), type, &info, &header, pixels.data());
    if (result == kMXResultOK) {
        _status->setText(QStringLiteral("Saved a corrected copy of %1.").arg(source.fileName()));
    } else {
        std::int32_t errorType = 0;
        const char* message = nullptr;
        if (_functions.GetErrorStatus(nullptr, &errorType, &message) == kMXResultOK && message)
            _status->setText(QString::fromUtf8(message));
        else
            _status->setText(QStringLiteral("The picture could not be saved."));
    }
    return result;
}

QString MendpixWindow::statusText() const
{
    return _status->text();
}

void MendpixWindow::closeEvent(QCloseEvent* event)
{
    if (!_ended) {
        _ended = true;
        const QRect frame = geometry();
        const std::int32_t rectangle[4] { frame.x(), frame.y(), frame.width(), frame.height() };
        _functions.SaveWindowPos(rectangle);
        _functions.ImageProcess_End();
    }
    QWidget::closeEvent(event);
}
