#pragma once

// The model database: what each printer the application may use offers.
// setDatabaseFolder reads the folder (Tessaro.app/share/Tessaro/models, or
// one given by a test): PrinterList.plist and one model file per model named
// there (schema: resources/models/README.md). Every model file is checked
// whole against the callers' fixed buffers; one that breaks a rule refuses
// the whole database (kModelDatabaseErr), with the rule in databaseError()
// and the log.
//
// The printers offered are the PrinterList entries whose SANE device is
// present, in the list's order, then every other present SANE device with the
// model "generic" built from its option constraints. The present devices come
// from the SANE-device lister the scanner layer installs; this layer never
// calls SANE.
//
// Queries answer for the current printer (setDatabase,
// setDatabaseByPrinterName). A list query writes the codes offered into the
// caller's buffer and answers the count written: negative when the option
// does not exist for that source, signature, sheet type, one-click kind and
// speed; 1 when it is fixed. Its default is written only when the count is
// above 0. A resolution of -1 means "the device decides". Main thread only.

#include "MacTypes.h"
#include "ModelApplication.h"
#include "SaneDeviceDescription.h"

#include <QList>
#include <QMap>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

struct ModelData;
struct ModelQuery;
struct PrinterListEntry;
enum class ModelList;
enum class ModelFlag;

inline constexpr StatusCode kModelDatabaseErr = -2003;    // the printer list or a model file breaks a rule
inline constexpr StatusCode kNoModelDatabaseErr = -2004;  // no database folder, or no printer to offer

class ModelDescription {
public:
    // The scanner layer installs the lister every later object uses.
    static void setDefaultSaneDeviceLister(SaneDeviceLister lister);

    // Without a lister, the default one; without that, no device is present.
    explicit ModelDescription(SaneDeviceLister lister = {});
    ~ModelDescription();
    ModelDescription(const ModelDescription&) = delete;
    ModelDescription& operator=(const ModelDescription&) = delete;

    // --- Database and printers -------------------------------------------
    StatusCode setDatabaseFolder();
    StatusCode setDatabaseFolder(const QString& folder);
    // The printers the database supports, one per line, for the -2004 alert.
    QString getScannerListString() const;
    // Why the last setDatabaseFolder failed; empty after a success.
    QString databaseError() const { return lastError; }

    // Makes the top-priority printer current and fills its database file name.
    StatusCode setDatabase(Str255* databaseName);
    // Makes the named printer current: an offered one, or one of the printer
    // list whose device is absent. kFnfErr when no printer fits.
    StatusCode setDatabaseByPrinterName(const Str255& printerName, const Str255& databaseName);
    // Lists the present SANE devices again and rebuilds the offered printers.
    StatusCode updateDBDescMACAddress();

    std::int32_t getNumberOfAvailablePrinters() const;
    StatusCode getAvailablePrinterName(std::int32_t index, Str255* printerName, Str255* modelNameForPopupMenu,
                                       Str255* dbFileName, bool* isNetwork, Str255* macAddress) const;
    StatusCode getTopPriorityPrinterName(Str255* printerName, Str255* modelName, Str255* dbFileName) const;
    StatusCode getCurrentPrinterName(Str255* printerName) const;
    StatusCode getModelName(Str255* modelName) const;
    QString getDeviceName() const;
    // The data-source (SANE device) name of a source; non-zero when the
    // current model has no such source.
    StatusCode getTwainDSName(std::int32_t scanType, Str255* twainDSName) const;
    StatusCode getMACAddressByPrinterName(Str255* macAddress, const Str255& printerName) const;
    StatusCode getMACAddressByDSName(Str255* macAddress, const Str255& dsName) const;
    // The address chosen in the scanner selector ("MACAddress" of
    // $XDG_CONFIG_HOME/Tessaro/ScanSelect.plist); kFnfErr when none.
    StatusCode getMACAddressByScanSelectPlist(Str255* macAddress) const;
    StatusCode getApplicationListFromDBFile(const Str255& dbFileName, const Str255& printerName,
                                            std::array<ModelApplication, 9>* appList) const;

    // --- Capabilities of the current model -------------------------------
    bool queryAvaliableForScan(std::int32_t scanType) const;
    bool isADFAutoAvailable(std::int32_t scanType, FourCharCode scanInfoSig, std::int32_t oneClickKind = -1) const;
    bool isMergeAvailable(std::int32_t scanType, FourCharCode scanInfoSig) const;
    bool isFilmAdapterUnit() const;
    bool isNetworkDriveAvailable() const;
    // The memory-card drive's URL (never with credentials); empty when none.
    QString getNetworkDriveURL() const;
    // With `retry`, moves on to the model's next drive URL and gives it;
    // empty when there is none left. Without, gives the current one again.
    QString retryMakeNetworkDriveURL(bool retry);
    bool isPushScanSimply() const;
    std::int32_t isMultipagePushScanEnable() const;
    std::int32_t isSFS() const;   // scanner-button layout 7, 5, 4, or 2 for none
    // The link values a new printer record gives its copy, mail, photo and
    // PDF scanner-button slots: the model's, or these when it names none.
    static constexpr std::array<std::int32_t, 4> kScannerButtonLinks {2, 4, 0, 7};
    std::array<std::int32_t, 4> defaultScannerButtonLinks() const;
    std::int32_t isOriginTypeLeftBack(const Str255& printerName) const;   // 0..3
    // The default custom area in millimetres and its unit (0 mm, 1 inch).
    bool getCustomSize(float* mmLeft, float* mmTop, float* mmRight, float* mmBottom, std::uint8_t* unitType) const;
    // True, with the help file's URL and the manual's name, when the model
    // names a help file that exists.
    bool getHelpFilePath(QUrl* helpFile, QString* bookName) const;
    std::int32_t getMemCardProductIDList(std::array<std::int32_t, 2>* productIDs) const;
    QString getScannerSelectorPath() const;
    StatusCode getPDFLWApplicationInfo(ModelApplication* application) const;
    QList<ModelApplication> getMailApplicationList() const;

    // --- Option lists of the current model -------------------------------
    int getTypeList(std::int32_t scanType, FourCharCode scanInfoSig, std::span<std::int32_t> buffer,
                    std::int32_t* defaultType, std::int32_t oneClickKind = -1, bool highSpeedTransfer = false) const;
    int getTypeListForADFPushScan(std::int32_t operationType, FourCharCode scanInfoSig, std::span<std::int32_t> buffer,
                                  std::int32_t* defaultType) const;
    int getSizeList(std::int32_t scanType, FourCharCode scanInfoSig, std::int32_t colorType,
                    std::span<std::int32_t> buffer, std::int32_t* defaultSize, std::int32_t oneClickKind = -1,
                    bool highSpeedTransfer = false) const;
    int getSizeList_ADFAuto(std::int32_t scanType, FourCharCode scanInfoSig, std::int32_t colorType,
                            std::span<std::int32_t> buffer, std::int32_t* defaultSize, std::int32_t oneClickKind = -1,
                            bool highSpeedTransfer = false) const;
    int getSizeList_Merge(std::int32_t scanType, FourCharCode scanInfoSig, std::int32_t colorType,
                          std::span<std::int32_t> buffer, std::int32_t* defaultSize, std::int32_t oneClickKind = -1,
                          bool highSpeedTransfer = false) const;
    int getResolusionList(std::int32_t scanType, FourCharCode scanInfoSig, std::int32_t colorType,
                          std::span<std::int32_t> buffer, std::int32_t* defaultResolution,
                          std::int32_t oneClickKind = -1, bool highSpeedTransfer = false) const;
    int getColorModeList(std::int32_t scanType, FourCharCode scanInfoSig, std::int32_t colorType,
                         std::span<std::int32_t> buffer, std::int32_t* defaultColor, std::int32_t oneClickKind = -1,
                         bool highSpeedTransfer = false) const;
    int getRejectionList(std::int32_t scanType, FourCharCode scanInfoSig, std::int32_t colorType,
                         std::span<std::int32_t> buffer, std::int32_t* defaultRejection,
                         std::int32_t oneClickKind = -1, bool highSpeedTransfer = false) const;
    // On/off options: codes 0 and 1, a byte default.
    int getMoireList(std::int32_t scanType, FourCharCode scanInfoSig, std::int32_t colorType,
                     std::span<std::int32_t> buffer, std::uint8_t* defaultMoire, std::int32_t oneClickKind = -1,
                     bool highSpeedTransfer = false) const;
    int getOutlineList(std::int32_t scanType, FourCharCode scanInfoSig, std::int32_t colorType,
                       std::span<std::int32_t> buffer, std::uint8_t* defaultOutline, std::int32_t oneClickKind = -1,
                       bool highSpeedTransfer = false) const;
    int getPreviewList(std::int32_t scanType, FourCharCode scanInfoSig, std::int32_t colorType,
                       std::span<std::int32_t> buffer, std::uint8_t* defaultPreview, std::int32_t oneClickKind = -1,
                       bool highSpeedTransfer = false) const;
    int getDirectionDetectionList(std::int32_t scanType, FourCharCode scanInfoSig, std::int32_t colorType,
                                  std::span<std::int32_t> buffer, std::uint8_t* defaultDirectionDetection,
                                  std::int32_t oneClickKind = -1, bool highSpeedTransfer = false) const;
    int getTiltCorrectionList(std::int32_t scanType, FourCharCode scanInfoSig, std::int32_t colorType,
                              std::span<std::int32_t> buffer, std::uint8_t* defaultTiltCorrection,
                              std::int32_t oneClickKind = -1, bool highSpeedTransfer = false) const;
    int getShadowList(std::int32_t scanType, FourCharCode scanInfoSig, std::int32_t colorType,
                      std::span<std::int32_t> buffer, std::uint8_t* defaultShadow, std::int32_t oneClickKind = -1,
                      bool highSpeedTransfer = false) const;
    int getPreventShowThroughList(std::int32_t scanType, FourCharCode scanInfoSig, std::int32_t colorType,
                                  std::span<std::int32_t> buffer, std::uint8_t* defaultPrevent,
                                  std::int32_t oneClickKind = -1, bool highSpeedTransfer = false) const;
    int getAutoColorCorrectList(std::int32_t scanType, FourCharCode scanInfoSig, std::int32_t colorType,
                                std::span<std::int32_t> buffer, std::uint8_t* defaultAutoCorrect,
                                std::int32_t oneClickKind = -1, bool highSpeedTransfer = false) const;

    // High-speed transfer: its choices (codes 0 and 1) and default, and
    // whether a resolution may be kept with it.
    int getHighSpeedScan(std::span<std::int32_t> buffer, std::uint8_t* defaultHighSpeedScan) const;
    bool hasItemInResolutionListForJHST(std::int32_t resolution) const;

    // One-click jobs (OneClickKind 0..12) and push scans (type 0..2,
    // operation 0..12): file types as four-character codes, applications as
    // creator codes, scanner-button choices (codes 0 and 1). Negative when the
    // model has no such job.
    int getEzButtonList(std::span<std::int32_t> buffer, std::uint8_t* defaultEzButton, std::int32_t oneClickKind) const;
    int getOneClickSupportedFiles(std::span<FourCharCode> buffer, FourCharCode* defaultItem,
                                  std::int32_t oneClickKind) const;
    int getOneClickLaunchApps(std::span<FourCharCode> buffer, std::int32_t oneClickKind) const;
    bool queryAvailablePushScan(std::int32_t pushScanType) const;
    bool queryAvailablePushScanOperation(std::int32_t pushScanType, std::int32_t operationType) const;
    int getPushScanSupportedFiles(std::span<FourCharCode> buffer, std::int32_t pushScanType,
                                  std::int32_t operationType) const;
    int getPushScanLaunchApps(std::span<FourCharCode> buffer, std::int32_t pushScanType,
                              std::int32_t operationType) const;

private:
    struct Printer;

    StatusCode refuse(StatusCode status, const QString& why);
    void buildOfferedPrinters();
    // An offered printer, else one of the printer list; any database when
    // `dbFileName` is empty.
    std::optional<Printer> findPrinter(const QString& printerName, const QString& dbFileName) const;
    StatusCode makeCurrent(const Printer& printer);
    QString dataSourceName(const Printer& printer, int scanType) const;

    int answerList(ModelList list, const ModelQuery& query, std::span<std::int32_t> buffer,
                   std::int32_t* defaultCode) const;
    int answerOnOff(ModelList list, const ModelQuery& query, std::span<std::int32_t> buffer,
                    std::uint8_t* defaultCode) const;
    bool answerFlag(ModelFlag flag, const ModelQuery& query) const;

    SaneDeviceLister lister;
    QString folder;
    QString lastError;
    std::vector<PrinterListEntry> printerList;
    std::map<QString, std::shared_ptr<const ModelData>> models;   // by database file name
    QMap<int, QSizeF> sizeCodes;
    std::vector<Printer> offered;
    std::unique_ptr<Printer> current;
    int networkDriveIndex = 0;
    bool databaseRead = false;   // the printer list and its models were read
};
