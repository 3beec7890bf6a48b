// pluvparam build DESCRIPTION OUTPUT
//     writes the recognition parameter data of a text description.
// pluvparam calibrate OUTPUT
//     measures the labelled calibration pictures, prints each picture's
//     measures, chooses the log floor and T1..T5 and writes the data
//     (resources/pluvparam.dat).
// The same inputs always give the same bytes.

#include "Calibration.h"
#include "ParamDescription.h"

#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>

#include <cstdio>

namespace {

// Returns the exit status, so a caller can report and leave in one statement. Wrong usage exits
// with 2 instead.
int fail(const QString& message)
{
    std::fprintf(stderr, "pluvparam: %s\n", qPrintable(message));
    return 1;
}

// QSaveFile writes to a temporary file and replaces the target only in commit, so a failed or
// short write leaves an earlier data file as it was.
int writeData(const QString& path, const PluvParam::Bytes& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size())
        || !file.commit())
        return fail(QStringLiteral("cannot write %1").arg(path));
    std::printf("wrote %s (%zu bytes)\n", qPrintable(path), bytes.size());
    return 0;
}

// All records are validated before the output is opened, so one bad record keeps the whole file
// from being written. An empty string from validate means the record is accepted.
int writeChecked(const QString& path, const std::vector<PluvParam::DeviceRecord>& records)
{
    for (const auto& [device, record] : records) {
        const std::string why = PluvParam::validate(record);
        if (!why.empty())
            return fail(QStringLiteral("device 0x%1: %2").arg(device, 0, 16).arg(QString::fromStdString(why)));
    }
    return writeData(path, PluvParam::recognitionData(records));
}

int build(const QString& descriptionPath, const QString& output)
{
    QFile file(descriptionPath);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(descriptionPath));
    std::vector<PluvParam::DeviceRecord> records;
    std::string error;
    if (!PluvParam::parseDescription(file.readAll().toStdString(), &records, &error))
        return fail(QStringLiteral("%1: %2").arg(descriptionPath, QString::fromStdString(error)));
    return writeChecked(output, records);
}

// Only the top four bits count: 0x2001 is masked to 0x2000 and printed as "document?".
const char* typeName(std::uint16_t type)
{
    switch (type & 0xF000) {
    case 0x1000: return "document";
    case 0x2000: return "document?";
    case 0x3000: return "photograph";
    default: return "undecided";
    }
}

int calibrate(const QString& output)
{
    QStringList missing;
    const auto pictures = PluvSamples::load(PluvSamples::Set::Calibration, &missing);
    // An incomplete set could lead to other thresholds, so the run stops before it chooses any,
    // with all missing files in one message.
    if (!missing.isEmpty())
        return fail(QStringLiteral("missing pictures (run ./setup.sh deps): %1").arg(missing.join(QStringLiteral(", "))));
    const PluvCalibration::Choice choice = PluvCalibration::choose(pictures);
    PluvThresholds thresholds {};
    // The chosen thresholds are whole numbers scaled by kDivisor. The table below is judged with
    // their quotients, and an exclamation mark shows where the judgement differs from the label.
    for (int j = 0; j < 5; ++j)
        thresholds.t[j] = float(choice.thresholds[std::size_t(j)]) / float(PluvCalibration::kDivisor);
    std::printf("%-40s %-6s %-10s  kx / ky per colour sample\n", "picture", "mode", "judged");
    for (const PluvCalibration::Measured& m : choice.measured) {
        const std::uint16_t type = PluvDecide(m.measures, thresholds);
        std::printf("%-40s %-6s %-10s %s", qPrintable(m.name), m.grey ? "grey" : "colour", typeName(type),
            PluvCalibration::judgedAs(type, m.kind) ? " " : "!");
        for (int c = 0; c < m.measures.colors; ++c)
            std::printf(" %8.3f %8.3f", m.measures.kx[c], m.measures.ky[c]);
        std::printf("\n");
    }
    std::printf("log floor %.4f, T1..T5 %.4f %.4f %.4f %.4f %.4f: %d of %zu judged wrong, gap %.4f\n",
        double(choice.logFloor) / PluvCalibration::kDivisor, double(thresholds.t[0]), double(thresholds.t[1]),
        double(thresholds.t[2]), double(thresholds.t[3]), double(thresholds.t[4]), choice.errors,
        choice.measured.size(), choice.gap);
    const std::vector<PluvParam::DeviceRecord> records {{0x1080, PluvCalibration::shippedRecord(choice)}};
    // The printed text is in the form that build reads, so the result can be kept, edited and
    // built again without the pictures. It appears even if the check or the write after it fails.
    std::printf("\n%s\n", PluvParam::describe(records).c_str());
    return writeChecked(output, records);
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before the application object, which picks its platform plugin when it is
    // constructed. The tool then runs without a display but can still draw text with Qt's fonts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program name counts as the first argument, so build with its two paths makes four and
    // calibrate with one path makes three.
    if (args.size() == 4 && args[1] == QLatin1String("build"))
        return build(args[2], args[3]);
    if (args.size() == 3 && args[1] == QLatin1String("calibrate"))
        return calibrate(args[2]);
    std::fprintf(stderr, "usage: pluvparam build DESCRIPTION OUTPUT | pluvparam calibrate OUTPUT\n");
    return 2;
}
