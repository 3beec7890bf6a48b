/*
 * Loads the printer list with its model files and answers questions about the printers they
 * describe. setDatabaseFolder has to read them first; it then matches the list against the SANE
 * devices present and builds the offered list, adding a generic model for a device that is not
 * listed. setDatabase or setDatabaseByPrinterName picks the current printer, on which getters such
 * as getModelName and getTwainDSName depend. Models are shared and constant, while entries are
 * copied, so the current printer stays valid when the offered list is rebuilt.
 */
#include "ModelDescription.h"

#include "Bundle.h"
#include "FileOps.h"
#include "GenericModel_p.h"
#include "ModelData_p.h"
#include "ModelPrinter_p.h"
#include "ModelFileReader_p.h"
#include "PlatformPaths.h"
#include "PrinterList_p.h"
#include "PropertyList.h"
#include "SetteryLog_p.h"
#include "SizeCodeTable.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

constexpr qint64 kMaxScanSelectBytes = 64 * 1024;
// Must be the same text that GenericModel::build puts into the data source slots.
const QString kDevicePlaceholder = QStringLiteral("{device}");

SaneDeviceLister& defaultLister()
{
    static SaneDeviceLister lister;
    return lister;
}

// Fills an optional out-argument; false when the text does not fit.
bool fill(Str255* out, const QString& text)
{
    return !out || out->assign(text);
}

} // namespace

// Affects descriptions constructed afterwards; existing ones hold their own copy.
void ModelDescription::setDefaultSaneDeviceLister(SaneDeviceLister lister)
{
    defaultLister() = std::move(lister);
}

ModelDescription::ModelDescription(SaneDeviceLister lister)
    : lister(lister ? std::move(lister) : defaultLister())
{
}

ModelDescription::~ModelDescription() = default;

StatusCode ModelDescription::refuse(StatusCode status, const QString& why)
{
    lastError = why;
    qCWarning(lcSettery).noquote() << "model database refused:" << why;
    return status;
}

StatusCode ModelDescription::setDatabaseFolder()
{
    return setDatabaseFolder(Bundle::mainBundle().sharedSupportPath() + QStringLiteral("/models"));
}

// The old state is cleared before the first check, so a failed read leaves no printer from the
// previous folder. A missing folder or list gives kNoModelDatabaseErr, an unreadable list or model
// file kModelDatabaseErr.
StatusCode ModelDescription::setDatabaseFolder(const QString& path)
{
    lastError.clear();
    printerList.clear();
    models.clear();
    offered.clear();
    current.reset();
    networkDriveIndex = 0;
    databaseRead = false;
    folder = QDir::cleanPath(path);

    const QString listPath = folder + QStringLiteral("/PrinterList.plist");
    if (!QFileInfo(folder).isDir() || !QFileInfo::exists(listPath))
        return refuse(kNoModelDatabaseErr, QStringLiteral("no model database in %1").arg(folder));
    QString error;
    const auto list = PrinterList::read(listPath, &error);
    if (!list)
        return refuse(kModelDatabaseErr, error);
    std::map<QString, std::shared_ptr<const ModelData>> loaded;
    for (const PrinterListEntry& entry : *list) {
        // Several printers may share a model file, which is then read once.
        if (loaded.count(entry.dbFileName))
            continue;
        auto model = ModelFileReader::read(folder + QLatin1Char('/') + entry.dbFileName + QStringLiteral(".plist"),
                                           entry.dbFileName, &error);
        if (!model)
            return refuse(kModelDatabaseErr, error);
        loaded.emplace(entry.dbFileName, std::make_shared<const ModelData>(std::move(*model)));
    }
    // List and models are taken over together, after the last file was read. This keeps the rule
    // that every dbFileName in printerList has a model, on which the models.at calls rely.
    printerList.assign(list->cbegin(), list->cend());
    models = std::move(loaded);
    databaseRead = true;
    // A device without a model file is offered the paper sizes that fit it.
    sizeCodes.clear();
    // A size table that does not load is no error: sizeCodes stays empty and generic models offer
    // the custom size alone.
    if (const auto table = SizeCodeTable::load(folder + QStringLiteral("/SizeCodes.plist"))) {
        for (const SizeCode& size : table->codes()) {
            if (size.area == SizeCode::Area::Fixed)
                sizeCodes.insert(size.code, QSizeF(size.widthMM, size.heightMM));
        }
    }
    buildOfferedPrinters();
    // The database stays loaded in this case and databaseRead stays true, so
    // updateDBDescMACAddress can pick up a scanner connected later.
    if (offered.empty())
        return refuse(kNoModelDatabaseErr, QStringLiteral("no supported scanner is present"));
    return kNoErr;
}

QString ModelDescription::getScannerListString() const
{
    // Covers the whole list, connected or not, with a repeated name given once at its first place.
    QStringList names;
    for (const PrinterListEntry& entry : printerList) {
        if (!names.contains(entry.modelNameForPopupMenu))
            names.append(entry.modelNameForPopupMenu);
    }
    return names.join(QLatin1Char('\n'));
}

void ModelDescription::buildOfferedPrinters()
{
    // Listed printers that are present come first, in list order, then unlisted devices in the
    // order the lister gave them. The first one is what setDatabase picks.
    offered.clear();
    const QList<SaneDeviceDescription> devices = lister ? lister() : QList<SaneDeviceDescription>();
    QSet<QString> listed;
    for (const PrinterListEntry& entry : printerList) {
        listed.insert(entry.saneDevice);
        const auto device = std::find_if(devices.cbegin(), devices.cend(),
                                         [&](const SaneDeviceDescription& d) { return d.name == entry.saneDevice; });
        if (device == devices.cend())
            continue;
        Printer printer{entry, models.at(entry.dbFileName)};
        // A network device that reports its address is believed over the list.
        QString reported;
        if (entry.isNetwork && PrinterList::normalizeMACAddress(device->macAddress, &reported))
            printer.entry.macAddress = reported;
        offered.push_back(std::move(printer));
    }
    QSet<QString> generic;
    for (const SaneDeviceDescription& device : devices) {
        if (device.name.isEmpty() || listed.contains(device.name) || generic.contains(device.name))
            continue;
        // The device name becomes the printer name, which has to fit the 255 bytes of a Str255.
        if (device.name.toUtf8().size() > 255) {
            qCWarning(lcSettery) << "SANE device name too long to offer:" << device.name;
            continue;
        }
        generic.insert(device.name);
        Printer printer;
        printer.model = std::make_shared<const ModelData>(GenericModel::build(device, sizeCodes));
        printer.entry.printerName = device.name;
        printer.entry.modelNameForPopupMenu = printer.model->modelName;
        printer.entry.dbFileName = QLatin1String(kGenericDBFileName);
        printer.entry.saneDevice = device.name;
        PrinterList::normalizeMACAddress(device.macAddress, &printer.entry.macAddress);
        offered.push_back(std::move(printer));
    }
    // Refreshes the copy held in current, for instance with a newly reported address. A listed
    // printer that is gone falls back to its list entry; a generic one that is gone is not found
    // and keeps the old copy.
    if (current) {
        if (const auto again = findPrinter(current->entry.printerName, current->entry.dbFileName))
            *current = *again;
    }
}

std::optional<ModelDescription::Printer> ModelDescription::findPrinter(const QString& printerName,
                                                                       const QString& dbFileName) const
{
    // Offered printers are searched before the list, so an entry with a device-reported address
    // wins and a disconnected printer is still found. An empty dbFileName matches any file; the
    // first match is returned.
    for (const Printer& printer : offered) {
        if (printer.entry.printerName == printerName && (dbFileName.isEmpty() || printer.entry.dbFileName == dbFileName))
            return printer;
    }
    for (const PrinterListEntry& entry : printerList) {
        if (entry.printerName == printerName && (dbFileName.isEmpty() || entry.dbFileName == dbFileName))
            return Printer{entry, models.at(entry.dbFileName)};
    }
    return std::nullopt;
}

StatusCode ModelDescription::makeCurrent(const Printer& printer)
{
    // A copy is stored, because rebuilding offered would leave a pointer into it dangling.
    current = std::make_unique<Printer>(printer);
    networkDriveIndex = 0;
    return kNoErr;
}

StatusCode ModelDescription::setDatabase(Str255* databaseName)
{
    if (offered.empty())
        return kNoModelDatabaseErr;
    makeCurrent(offered.front());
    fill(databaseName, current->entry.dbFileName);
    return kNoErr;
}

StatusCode ModelDescription::setDatabaseByPrinterName(const Str255& printerName, const Str255& databaseName)
{
    const auto printer = findPrinter(printerName.toString(), databaseName.toString());
    if (!printer || printerName.isEmpty())
        return kFnfErr;
    return makeCurrent(*printer);
}

StatusCode ModelDescription::updateDBDescMACAddress()
{
    if (!databaseRead)
        return kNoModelDatabaseErr;
    // Rebuilds the whole offered list, not just the addresses, so an index for
    // getAvailablePrinterName may mean another printer afterwards. An empty list still counts as
    // success.
    buildOfferedPrinters();
    return kNoErr;
}

std::int32_t ModelDescription::getNumberOfAvailablePrinters() const
{
    return static_cast<std::int32_t>(offered.size());
}

StatusCode ModelDescription::getAvailablePrinterName(std::int32_t index, Str255* printerName,
                                                     Str255* modelNameForPopupMenu, Str255* dbFileName,
                                                     bool* isNetwork, Str255* macAddress) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= offered.size())
        return kParamErr;
    const PrinterListEntry& entry = offered[static_cast<std::size_t>(index)].entry;
    // Filling stops at the first text that does not fit, so on kParamErr earlier arguments may
    // already be changed while isNetwork is not.
    if (!fill(printerName, entry.printerName) || !fill(modelNameForPopupMenu, entry.modelNameForPopupMenu)
        || !fill(dbFileName, entry.dbFileName) || !fill(macAddress, entry.macAddress))
        return kParamErr;
    if (isNetwork)
        *isNetwork = entry.isNetwork;
    return kNoErr;
}

StatusCode ModelDescription::getTopPriorityPrinterName(Str255* printerName, Str255* modelName, Str255* dbFileName) const
{
    if (offered.empty())
        return kFnfErr;
    const Printer& top = offered.front();
    // modelName comes from the model itself, unlike the pop-up menu name that
    // getAvailablePrinterName gives.
    return fill(printerName, top.entry.printerName) && fill(modelName, top.model->modelName)
            && fill(dbFileName, top.entry.dbFileName)
        ? kNoErr
        : kParamErr;
}

StatusCode ModelDescription::getCurrentPrinterName(Str255* printerName) const
{
    if (!current)
        return kFnfErr;
    return fill(printerName, current->entry.printerName) ? kNoErr : kParamErr;
}

StatusCode ModelDescription::getModelName(Str255* modelName) const
{
    if (!current)
        return kFnfErr;
    return fill(modelName, current->model->modelName) ? kNoErr : kParamErr;
}

QString ModelDescription::getDeviceName() const
{
    return current ? current->model->deviceName : QString();
}

QString ModelDescription::dataSourceName(const Printer& printer, int scanType) const
{
    if (scanType < 0 || scanType >= kScanTypes)
        return {};
    // The name is a copy, so replacing the placeholder leaves the shared model unchanged. With a
    // SANE device called test:0, "{device}" becomes test:0; a text without the placeholder is
    // returned as it is.
    QString name = printer.model->dataSources[static_cast<std::size_t>(scanType)];
    return name.replace(kDevicePlaceholder, printer.entry.saneDevice);
}

StatusCode ModelDescription::getTwainDSName(std::int32_t scanType, Str255* twainDSName) const
{
    const QString name = current ? dataSourceName(*current, scanType) : QString();
    // An empty name covers three cases: no current printer, a scan type outside 0 to 3, and a
    // model without that source.
    if (name.isEmpty())
        return kFnfErr;
    return fill(twainDSName, name) ? kNoErr : kParamErr;
}

StatusCode ModelDescription::getMACAddressByPrinterName(Str255* macAddress, const Str255& printerName) const
{
    const auto printer = findPrinter(printerName.toString(), QString());
    if (!printer) {
        // The address is cleared on failure, so the caller's string does not keep an old one.
        fill(macAddress, QString());
        return kFnfErr;
    }
    return fill(macAddress, printer->entry.macAddress) ? kNoErr : kParamErr;
}

StatusCode ModelDescription::getMACAddressByDSName(Str255* macAddress, const Str255& dsName) const
{
    const QString wanted = dsName.toString();
    // Offered printers go before the plain list entries, so an address reported by the device is
    // found before the listed one.
    std::vector<Printer> candidates = offered;
    for (const PrinterListEntry& entry : printerList)
        candidates.push_back({entry, models.at(entry.dbFileName)});
    for (const Printer& printer : candidates) {
        for (int type = 0; type < kScanTypes; ++type) {
            // An empty name is excluded, as it would equal the slot of a source the model lacks.
            if (!wanted.isEmpty() && dataSourceName(printer, type) == wanted)
                return fill(macAddress, printer.entry.macAddress) ? kNoErr : kParamErr;
        }
    }
    fill(macAddress, QString());
    return kFnfErr;
}

StatusCode ModelDescription::getMACAddressByScanSelectPlist(Str255* macAddress) const
{
    // Cleared first, so that a failed read or a bad address leaves it empty.
    fill(macAddress, QString());
    QByteArray data;
    const QString path = PlatformPaths::configDir() + QStringLiteral("/ScanSelect.plist");
    const StatusCode status = FileOps::readFile(path, &data, kMaxScanSelectBytes, FileOps::Trust::OwnedPrivate);
    if (status != kNoErr)
        return status;
    QString error;
    const auto value = PropertyList::fromXml(data, &error);
    QString mac;
    if (!value || !PrinterList::normalizeMACAddress(value->toMap().value(QStringLiteral("MACAddress")).toString(), &mac)) {
        qCWarning(lcSettery).noquote() << path << "holds no MAC address" << error;
        return kParamErr;
    }
    return fill(macAddress, mac) ? kNoErr : kParamErr;
}

// Tries the printer first, then the file name alone, so a listed model is found even with an
// unknown printer name. Generic models are not kept in models and need the printer name. appList
// must not be null, unlike the optional Str255 results elsewhere.
StatusCode ModelDescription::getApplicationListFromDBFile(const Str255& dbFileName, const Str255& printerName,
                                                          std::array<ModelApplication, 9>* appList) const
{
    std::shared_ptr<const ModelData> model;
    if (const auto printer = findPrinter(printerName.toString(), dbFileName.toString()))
        model = printer->model;
    else if (const auto found = models.find(dbFileName.toString()); found != models.end())
        model = found->second;
    if (!model)
        return kFnfErr;
    *appList = model->applications;
    return kNoErr;
}
