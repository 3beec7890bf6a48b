#include "ModelDescription.h"
#include "TestPaths.h"

#include "ModelFolder.h"
#include "PropertyList.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

Str255 str(const QString& text)
{
    Str255 s;
    s.assign(text);
    return s;
}

// Every printer offered, as "name|database".
QStringList offeredPrinters(const ModelDescription& model)
{
    QStringList printers;
    for (int i = 0; i < model.getNumberOfAvailablePrinters(); ++i) {
        Str255 name, popup, database, mac;
        bool network = false;
        EXPECT_EQ(model.getAvailablePrinterName(i, &name, &popup, &database, &network, &mac), kNoErr);
        printers.append(name.toString() + QLatin1Char('|') + database.toString());
    }
    return printers;
}

struct OfferedCase {
    const char* name;
    QStringList present;
    QStringList offered;
};

class OfferedPrinters : public ::testing::TestWithParam<OfferedCase> {};

TEST_P(OfferedPrinters, AreTheListedOnesWhoseDeviceIsPresentThenTheOthers)
{
    ModelDescription model(devicesNamed(GetParam().present));
    ASSERT_EQ(model.setDatabaseFolder(shippedModelFolder()), kNoErr);
    EXPECT_EQ(offeredPrinters(model), GetParam().offered);
}

INSTANTIATE_TEST_SUITE_P(
    Settery, OfferedPrinters,
    ::testing::Values(
        OfferedCase{"theVirtualScanner", {"tessaro:mfp-a4"}, {"Tessaro Virtual MFP A4|TessaroMFPA4"}},
        OfferedCase{"listOrderBeforeDeviceOrder",
                    {"test:1", "tessaro:net-lab", "tessaro:mfp-a4"},
                    {"Tessaro Virtual MFP A4|TessaroMFPA4", "Tessaro Network MFP (Lab)|TessaroNetMFP", "SANE Test Scanner 1|SaneTest"}},
        OfferedCase{"unlistedDevicesAreGeneric",
                    {"pixma:04A91234", "tessaro:mfp-a4", "epkowa:usb:001"},
                    {"Tessaro Virtual MFP A4|TessaroMFPA4", "pixma:04A91234|generic", "epkowa:usb:001|generic"}},
        OfferedCase{"aDeviceReportedTwiceIsOfferedOnce", {"pixma:1", "pixma:1"}, {"pixma:1|generic"}},
        OfferedCase{"twoPrintersOfOneModel", {"test:0", "test:1"}, {"SANE Test Scanner 0|SaneTest", "SANE Test Scanner 1|SaneTest"}}),
    [](const auto& info) { return std::string(info.param.name); });

class ShippedPrinters : public TempHome {
protected:
    QList<SaneDeviceDescription> devices;
    ModelDescription model{[this] { return devices; }};

    void present(const QStringList& names)
    {
        devices.clear();
        for (const QString& name : names)
            devices.append(SaneDeviceDescription{name});
    }
};

TEST_F(ShippedPrinters, NetworkPrintersCarryTheirAddressesAndAbsentOnesCanStillBeChosen)
{
    present({QStringLiteral("tessaro:net-office")});
    devices[0].macAddress = QStringLiteral("0a1b2c3d4e0f");   // the device knows better than the list
    ASSERT_EQ(model.setDatabaseFolder(shippedModelFolder()), kNoErr);

    Str255 name, popup, database, mac;
    bool network = false;
    ASSERT_EQ(model.getAvailablePrinterName(0, &name, &popup, &database, &network, &mac), kNoErr);
    EXPECT_TRUE(network);
    EXPECT_EQ(mac.toString(), QStringLiteral("0A1B2C3D4E0F"));
    EXPECT_EQ(popup.toString(), QStringLiteral("Network MFP Letter"));
    EXPECT_EQ(model.getAvailablePrinterName(1, &name, &popup, &database, &network, &mac), kParamErr);

    ASSERT_EQ(model.getTopPriorityPrinterName(&name, &popup, &database), kNoErr);
    EXPECT_EQ(name.toString(), QStringLiteral("Tessaro Network MFP (Office)"));
    EXPECT_EQ(popup.toString(), QStringLiteral("Network MFP Letter"));

    // The lab printer is listed but absent: still known, still selectable.
    ASSERT_EQ(model.getMACAddressByPrinterName(&mac, str(QStringLiteral("Tessaro Network MFP (Lab)"))), kNoErr);
    EXPECT_EQ(mac.toString(), QStringLiteral("0A1B2C3D4E02"));
    ASSERT_EQ(model.getMACAddressByDSName(&mac, str(QStringLiteral("tessaro:net-lab"))), kNoErr);
    EXPECT_EQ(mac.toString(), QStringLiteral("0A1B2C3D4E02"));
    ASSERT_EQ(model.getMACAddressByPrinterName(&mac, str(QStringLiteral("Tessaro Virtual MFP A4"))), kNoErr);
    EXPECT_TRUE(mac.isEmpty()) << "USB devices have no address";
    EXPECT_EQ(model.getMACAddressByPrinterName(&mac, str(QStringLiteral("Unknown"))), kFnfErr);

    ASSERT_EQ(model.setDatabaseByPrinterName(str(QStringLiteral("Tessaro Network MFP (Lab)")), str(QStringLiteral("TessaroNetMFP"))), kNoErr);
    ASSERT_EQ(model.getCurrentPrinterName(&name), kNoErr);
    EXPECT_EQ(name.toString(), QStringLiteral("Tessaro Network MFP (Lab)"));
    ASSERT_EQ(model.getTwainDSName(0, &name), kNoErr);
    EXPECT_EQ(name.toString(), QStringLiteral("tessaro:net-lab"));
    EXPECT_EQ(model.setDatabaseByPrinterName(str(QStringLiteral("Tessaro Network MFP (Lab)")), str(QStringLiteral("SaneTest"))), kFnfErr);
    EXPECT_EQ(model.setDatabaseByPrinterName(str(QStringLiteral("Nobody")), Str255()), kFnfErr);
}

TEST_F(ShippedPrinters, AScannerConnectedLaterIsOfferedAfterTheAddressUpdate)
{
    present({QStringLiteral("tessaro:mfp-a4")});
    ASSERT_EQ(model.setDatabaseFolder(shippedModelFolder()), kNoErr);
    ASSERT_EQ(model.setDatabaseByPrinterName(str(QStringLiteral("Tessaro Virtual MFP A4")), Str255()), kNoErr);
    present({QStringLiteral("tessaro:mfp-a4"), QStringLiteral("test:0")});
    EXPECT_EQ(model.getNumberOfAvailablePrinters(), 1);
    ASSERT_EQ(model.updateDBDescMACAddress(), kNoErr);
    EXPECT_EQ(offeredPrinters(model),
              (QStringList{"Tessaro Virtual MFP A4|TessaroMFPA4", "SANE Test Scanner 0|SaneTest"}));
    Str255 name;
    ASSERT_EQ(model.getCurrentPrinterName(&name), kNoErr);
    EXPECT_EQ(name.toString(), QStringLiteral("Tessaro Virtual MFP A4")) << "the current printer stays";
}

TEST_F(ShippedPrinters, TheNetworkModelReadsCardsOverADriveWithoutCredentials)
{
    present({QStringLiteral("tessaro:net-office")});
    ASSERT_EQ(model.setDatabaseFolder(shippedModelFolder()), kNoErr);
    Str255 database;
    ASSERT_EQ(model.setDatabase(&database), kNoErr);
    EXPECT_EQ(model.isSFS(), 4);
    EXPECT_EQ(model.defaultScannerButtonLinks(), (std::array<std::int32_t, 4> {2, 4, 0, 7})) << "names none";
    EXPECT_TRUE(model.isNetworkDriveAvailable());
    EXPECT_EQ(model.getNetworkDriveURL(), QStringLiteral("smb://tessaro-mfp.local/MEMORYCARD"));
    EXPECT_EQ(model.retryMakeNetworkDriveURL(false), QStringLiteral("smb://tessaro-mfp.local/MEMORYCARD"));
    EXPECT_EQ(model.retryMakeNetworkDriveURL(true), QStringLiteral("smb://tessaro-mfp/MEMORYCARD"));
    EXPECT_TRUE(model.retryMakeNetworkDriveURL(true).isEmpty()) << "no further URL to try";
    std::array<std::int32_t, 2> readers{};
    EXPECT_EQ(model.getMemCardProductIDList(&readers), 1);
    EXPECT_EQ(readers[0], 1);
    EXPECT_EQ(model.isOriginTypeLeftBack(str(QStringLiteral("Tessaro Network MFP (Office)"))), 1);
    ModelApplication layout;
    EXPECT_EQ(model.getPDFLWApplicationInfo(&layout), kNoErr);
    EXPECT_FALSE(model.queryAvaliableForScan(2));
    std::array<FourCharCode, 7> files{};
    EXPECT_EQ(model.getOneClickSupportedFiles(files, nullptr, 4), -1) << "no film job";
    std::array<std::int32_t, 28> sizes{};
    std::int32_t defaultSize = 0;
    EXPECT_EQ(model.getSizeList_ADFAuto(1, fourcc("MSIT"), 6, sizes, &defaultSize), 3);
    EXPECT_EQ(defaultSize, 25) << "automatic duplex is offered but not preselected";
    std::uint8_t defaultShadow = 7;
    EXPECT_EQ(model.getShadowList(1, fourcc("MSIT"), 0, sizes, &defaultShadow), -1) << "an explicit absent rule";
    EXPECT_EQ(model.getShadowList(0, fourcc("MSIT"), 0, sizes, &defaultShadow), 2);
}

TEST_F(ShippedPrinters, TheSaneTestModelHasNoButtonsAFixedListAndAnAbsentOption)
{
    present({QStringLiteral("test:0")});
    ASSERT_EQ(model.setDatabaseFolder(shippedModelFolder()), kNoErr);
    Str255 database;
    ASSERT_EQ(model.setDatabase(&database), kNoErr);
    EXPECT_EQ(database.toString(), QStringLiteral("SaneTest"));
    EXPECT_EQ(model.isSFS(), 2);
    std::array<std::int32_t, 28> buffer{};
    std::int32_t defaultCode = 0;
    std::uint8_t defaultByte = 0;
    EXPECT_EQ(model.getSizeList(0, fourcc("MSIT"), 0, buffer, &defaultCode), 1);
    EXPECT_EQ(defaultCode, 24);
    EXPECT_EQ(model.getMoireList(0, fourcc("MSIT"), 0, buffer, &defaultByte), -1);
    EXPECT_EQ(model.getTypeList(1, fourcc("MSIT"), buffer, &defaultCode), 1);
    EXPECT_EQ(model.getEzButtonList(buffer, &defaultByte, 0), -1);
    EXPECT_FALSE(model.queryAvailablePushScan(0));
}

TEST_F(ShippedPrinters, TheScannerSelectorsChoiceIsReadFromItsFile)
{
    ModelDescription database{devicesNamed({})};
    Str255 mac;
    EXPECT_EQ(database.getMACAddressByScanSelectPlist(&mac), kFnfErr);
    const QString file = home() + QStringLiteral("/.config/Tessaro/ScanSelect.plist");
    QDir().mkpath(QFileInfo(file).absolutePath());
    ASSERT_TRUE(PropertyList::writeFile(file, QVariantMap{{QStringLiteral("MACAddress"), QStringLiteral("0a1b2c3d4e02")}}));
    ASSERT_EQ(database.getMACAddressByScanSelectPlist(&mac), kNoErr);
    EXPECT_EQ(mac.toString(), QStringLiteral("0A1B2C3D4E02"));
    ASSERT_TRUE(PropertyList::writeFile(file, QVariantMap{{QStringLiteral("MACAddress"), QStringLiteral("host; rm -rf")}}));
    EXPECT_NE(database.getMACAddressByScanSelectPlist(&mac), kNoErr);
    EXPECT_TRUE(mac.isEmpty());
}

TEST_F(ShippedPrinters, AHelpFileIsNamedOnlyWhenItExists)
{
    const QString folder = path(QStringLiteral("share/models"));
    copyShippedModels(folder);
    present({QStringLiteral("tessaro:mfp-a4")});
    ASSERT_EQ(model.setDatabaseFolder(folder + QLatin1Char('/')), kNoErr);
    Str255 database;
    ASSERT_EQ(model.setDatabase(&database), kNoErr);
    QUrl help;
    QString book;
    EXPECT_FALSE(model.getHelpFilePath(&help, &book));
    writeTestFile(path(QStringLiteral("share/help/Help.plist")), "<plist version=\"1.0\"><dict/></plist>");
    ASSERT_TRUE(model.getHelpFilePath(&help, &book));
    EXPECT_EQ(help, QUrl::fromLocalFile(path(QStringLiteral("share/help/Help.plist"))));
    EXPECT_EQ(book, QStringLiteral("Tessaro Help"));
}

class GenericModel : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        folder = path(QStringLiteral("models"));
        copyShippedModels(folder);
    }

    // Offers `device` alone and makes it current.
    void offer(const SaneDeviceDescription& device)
    {
        model = std::make_unique<ModelDescription>([device] { return QList<SaneDeviceDescription>{device}; });
        ASSERT_EQ(model->setDatabaseFolder(folder), kNoErr);
        Str255 database;
        ASSERT_EQ(model->setDatabase(&database), kNoErr);
        ASSERT_EQ(database.toString(), QStringLiteral("generic"));
    }

    std::vector<std::int32_t> list(int (ModelDescription::*query)(std::int32_t, FourCharCode, std::int32_t, std::span<std::int32_t>,
                                                                std::int32_t*, std::int32_t, bool) const,
                                   int source, std::int32_t* defaultCode)
    {
        std::array<std::int32_t, 28> buffer{};
        const int count = (model.get()->*query)(source, fourcc("MSIT"), 0, buffer, defaultCode, -1, false);
        return count < 0 ? std::vector<std::int32_t>{count} : std::vector<std::int32_t>(buffer.begin(), buffer.begin() + count);
    }

    QString folder;
    std::unique_ptr<ModelDescription> model;
};

TEST_F(GenericModel, IsBuiltFromTheDevicesOptionConstraintsClippedToTheCaps)
{
    // The shipped size table: A4 210 x 297, Letter 215.9 x 279.4, Legal 215.9 x 355.6 mm.
    QFile::remove(folder + QStringLiteral("/SizeCodes.plist"));
    ASSERT_TRUE(QFile::copy(tessaroSourcePath("/resources/models/SizeCodes.plist"), folder + QStringLiteral("/SizeCodes.plist")));
    SaneDeviceDescription device;
    device.name = QStringLiteral("pixma:04A91234");
    device.vendor = QStringLiteral("Vendor");
    device.model = QStringLiteral("Model 9");
    device.sources = {QStringLiteral("Flatbed"), QStringLiteral("ADF Duplex")};
    device.modes = {QStringLiteral("Color"), QStringLiteral("Gray"), QStringLiteral("Halftone"), QStringLiteral("Lineart")};
    for (int dpi = 25; dpi <= 25 * 25; dpi += 25)
        device.resolutions.append(dpi);
    device.maxWidthMm = 216;
    device.maxHeightMm = 297;
    device.hasPreview = true;
    offer(device);

    Str255 text;
    ASSERT_EQ(model->getModelName(&text), kNoErr);
    EXPECT_EQ(text.toString(), QStringLiteral("Vendor Model 9"));
    ASSERT_EQ(model->getTwainDSName(1, &text), kNoErr);
    EXPECT_EQ(text.toString(), QStringLiteral("pixma:04A91234"));
    EXPECT_EQ(std::vector<bool>({model->queryAvaliableForScan(0), model->queryAvaliableForScan(1),
                                 model->queryAvaliableForScan(2), model->queryAvaliableForScan(3)}),
              std::vector<bool>({true, true, false, true}));
    EXPECT_TRUE(model->isADFAutoAvailable(1, fourcc("MSIT")));
    EXPECT_EQ(model->isSFS(), 2);

    std::int32_t defaultCode = 0;
    const auto resolutions = list(&ModelDescription::getResolusionList, 0, &defaultCode);
    EXPECT_EQ(resolutions.size(), 20u) << "25 offered, 20 kept";
    EXPECT_EQ(resolutions.front(), 25);
    EXPECT_EQ(resolutions.back(), 500);
    EXPECT_EQ(defaultCode, 300);
    EXPECT_EQ(list(&ModelDescription::getColorModeList, 0, &defaultCode), (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(defaultCode, 0);
    const auto sizes = list(&ModelDescription::getSizeList, 1, &defaultCode);
    for (const std::int32_t fits : {9, 10, 13})
        EXPECT_NE(std::find(sizes.begin(), sizes.end(), fits), sizes.end()) << fits << " fits the area";
    for (const std::int32_t tooLargeOrNoPaper : {0, 1, 16, 20, 21, 22, 23, 25})
        EXPECT_EQ(std::find(sizes.begin(), sizes.end(), tooLargeOrNoPaper), sizes.end()) << tooLargeOrNoPaper;
    EXPECT_EQ(sizes.back(), 24) << "the custom area comes last";
    EXPECT_EQ(defaultCode, 9) << "the largest size that fits";
    std::array<std::int32_t, 2> onOff{};
    std::uint8_t defaultByte = 9;
    EXPECT_EQ(model->getPreviewList(0, fourcc("MSIT"), 0, onOff, &defaultByte), 2);
    EXPECT_EQ(defaultByte, 0);
    EXPECT_EQ(model->getMoireList(0, fourcc("MSIT"), 0, onOff, &defaultByte), -1);
    std::array<std::int32_t, 12> types{};
    EXPECT_EQ(model->getTypeList(0, fourcc("MSIT"), types, &defaultCode), 2);
}

TEST_F(GenericModel, WithARangeAndNoSourceOrModeOption)
{
    SaneDeviceDescription device;
    device.name = QStringLiteral("net:scanner");
    device.resolutionMin = 60;
    device.resolutionMax = 600;
    offer(device);
    std::int32_t defaultCode = 0;
    EXPECT_EQ(list(&ModelDescription::getResolusionList, 0, &defaultCode),
              (std::vector<std::int32_t>{75, 100, 150, 200, 240, 300, 400, 600}));
    EXPECT_EQ(list(&ModelDescription::getColorModeList, 0, &defaultCode), std::vector<std::int32_t>{-1});
    EXPECT_EQ(list(&ModelDescription::getSizeList, 0, &defaultCode), std::vector<std::int32_t>{24})
        << "without a size table only the custom area";
    EXPECT_TRUE(model->queryAvaliableForScan(0));
    EXPECT_FALSE(model->queryAvaliableForScan(1));
    Str255 name;
    ASSERT_EQ(model->getModelName(&name), kNoErr);
    EXPECT_EQ(name.toString(), QStringLiteral("net:scanner"));
}

} // namespace
