/*
 * Gives each counted feature the key under which its uses are stored, the "ALMID" of an entry in
 * the count file. The key is the entry's only link to its feature, so changing a value parts the
 * feature from the count already on disk, while renaming a constant changes nothing stored. Apart
 * from the two "-tab" keys, a constant is its value with a k in front. Being inline, the arrays
 * can be included by many sources and still be one object each.
 */
#pragma once

// The names the usage counters count, as stored in the usage-count file.
// Kept exactly as the file has always spelt them. The detail window adds
// names of its own (its notification's "PCInfoKey").

namespace PCInfo {

// Start and quit of the application.
inline constexpr char kSegSFS[] = "SegSFS";
inline constexpr char kSegMFP[] = "SegMFP";
inline constexpr char kOpenOneClickMode[] = "OpenOneClickMode";
inline constexpr char kOpenNaviMode[] = "OpenNaviMode";
inline constexpr char kOpenSubMode[] = "OpenSubMode";
inline constexpr char kOpenFromBRVX[] = "OpenFromBRVX";
inline constexpr char kButtonClose[] = "ButtonClose";

// Core actions.
inline constexpr char kUIOpenScannerDriver[] = "UIOpenScannerDriver";
inline constexpr char kToolHelp[] = "ToolHelp";

// Scans from the source panels.
inline constexpr char kUIScanPhotoAndDoc[] = "UIScanPhotoAndDoc";
inline constexpr char kUIScanADF[] = "UIScanADF";
inline constexpr char kUIScanAutoScan[] = "UIScanAutoScan";
inline constexpr char kUIScanFilm[] = "UIScanFilm";
inline constexpr char kUIImportFromMemory[] = "UIImportFromMemory";

// Document kind of a platen scan.
inline constexpr char kScanImport_ColorDocument[] = "ScanImport_ColorDocument";
inline constexpr char kScanImport_ColorPhoto[] = "ScanImport_ColorPhoto";
inline constexpr char kScanImport_BWDocument[] = "ScanImport_BWDocument";
inline constexpr char kScanImport_BWPhoto[] = "ScanImport_BWPhoto";
inline constexpr char kScanImport_ColorMagazine[] = "ScanImport_ColorMagazine";
// The feeder keys say Text where this one says TextOCR, so a feeder key cannot be built by adding
// a suffix: "ScanImport_TextOCR" plus "_ADFSimplex" gives a key that is not in this list.
inline constexpr char kScanImport_TextOCR[] = "ScanImport_TextOCR";

// Document kind of a feeder scan.
inline constexpr char kScanImport_ColorDocument_ADFSimplex[] = "ScanImport_ColorDocument_ADFSimplex";
// The feeder group crosses three kinds (colour document, black-and-white document, text) with
// simplex and duplex. The photo and magazine kinds have platen keys alone, so code that maps a
// kind to a key needs an answer for them when the feeder is chosen.
inline constexpr char kScanImport_BWDocument_ADFSimplex[] = "ScanImport_BWDocument_ADFSimplex";
inline constexpr char kScanImport_Text_ADFSimplex[] = "ScanImport_Text_ADFSimplex";
inline constexpr char kScanImport_ColorDocument_ADFDuplex[] = "ScanImport_ColorDocument_ADFDuplex";
inline constexpr char kScanImport_BWDocument_ADFDuplex[] = "ScanImport_BWDocument_ADFDuplex";
inline constexpr char kScanImport_Text_ADFDuplex[] = "ScanImport_Text_ADFDuplex";

// Film type of a film scan.
inline constexpr char kAuto_Film[] = "Auto_Film";
// The film keys share no prefix, and only Auto_Film has an underscore, so pick them by a case for
// each type rather than putting them together from parts.
inline constexpr char kColorNegaFilm[] = "ColorNegaFilm";
inline constexpr char kColorPositiveFilm[] = "ColorPositiveFilm";
inline constexpr char kBWNegaFilm[] = "BWNegaFilm";
inline constexpr char kBWPositiveFilm[] = "BWPositiveFilm";

// Tasks and tools of the picture panels.
inline constexpr char kTaskMendpix[] = "TaskMendpix";
inline constexpr char kToolMendpix[] = "ToolMendpix";
inline constexpr char kToolCrop[] = "ToolCrop";
inline constexpr char kToolZoomin[] = "ToolZoomin";
inline constexpr char kTaskEditImage[] = "TaskEditImage";
inline constexpr char kTaskOCR_TESRX[] = "TaskOCR_TESRX";
inline constexpr char kTaskOCR_APP[] = "TaskOCR_APP";
inline constexpr char kTaskPDFOpen[] = "TaskPDFOpen";
inline constexpr char kTaskEMail[] = "TaskEMail";
inline constexpr char kTaskPrintCDR[] = "TaskPrintCDR";
inline constexpr char kTaskPrintPictFELWX[] = "TaskPrintPictFELWX";
inline constexpr char kTaskPrintPictTESRX[] = "TaskPrintPictTESRX";
inline constexpr char kTaskPrintAlbum[] = "TaskPrintAlbum";
inline constexpr char kToolSelectAll[] = "ToolSelectAll";
inline constexpr char kToolClearAll[] = "ToolClearAll";
inline constexpr char kToolRefresh[] = "ToolRefresh";

// Push-scan jobs.
inline constexpr char kPushScanMFPSave[] = "PushScanMFPSave";
// A key may begin with another whole key, as this one does with PushScanMFPSave, so lookups have
// to compare full strings; a prefix match would mix the two counts.
inline constexpr char kPushScanMFPSaveAutoScan[] = "PushScanMFPSaveAutoScan";
inline constexpr char kPushScanMFPMail[] = "PushScanMFPMail";
inline constexpr char kPushScanMFPApp[] = "PushScanMFPApp";
inline constexpr char kPushScanMFPFilm[] = "PushScanMFPFilm";

// Saved file kinds.
inline constexpr char kFormatJPG[] = "FormatJPG";
inline constexpr char kFormatTIF[] = "FormatTIF";
inline constexpr char kFormatPDF[] = "FormatPDF";
inline constexpr char kFormatPDFMulti[] = "FormatPDFMulti";
inline constexpr char kFormatPDFAdd[] = "FormatPDFAdd";
inline constexpr char kFormatAuto[] = "FormatAuto";
inline constexpr char kFormatPICT[] = "FormatPICT";
inline constexpr char kTaskPDFEdit[] = "TaskPDFEdit";

// Picture grid.
inline constexpr char kToolThumbSize[] = "ToolThumbSize";
// The program itself also changes the sort order and the zoom; such changes belong inside a
// CountingPaused scope, or they would be counted as uses.
inline constexpr char kSortByName[] = "SortByName";
inline constexpr char kSortByDate[] = "SortByDate";
// The spelling Rotete is part of the stored key, here and in the next line; a corrected value
// would no longer match the entry already in the file.
inline constexpr char kToolRoteteRight[] = "ToolRoteteRight";
inline constexpr char kToolRoteteLeft[] = "ToolRoteteLeft";
inline constexpr char kToolFlip[] = "ToolFlip";

// Browser view modes.
inline constexpr char kViewUse_Mybox[] = "ViewUse_Mybox";
inline constexpr char kViewUse_SavedImage[] = "ViewUse_SavedImage";
inline constexpr char kViewUse_SpecifyFolder[] = "ViewUse_SpecifyFolder";
inline constexpr char kViewUse_Search[] = "ViewUse_Search";

// Search and categories.
inline constexpr char kToolSearch[] = "ToolSearch";
inline constexpr char kEditCustomCategories[] = "EditCustomCategories";
inline constexpr char kOpenAllCategories[] = "OpenAllCategories";
inline constexpr char kCloseAllCategories[] = "CloseAllCategories";
inline constexpr char kShowSpecificlCategories[] = "ShowSpecificlCategories";
inline constexpr char kShowAllCategories[] = "ShowAllCategories";
inline constexpr char kClassifyImages[] = "ClassifyImages";
inline constexpr char kSortCategories[] = "SortCategories";

// Preferences.
inline constexpr char kPreferences[] = "Preferences";
// The stored key has a hyphen, which a C++ identifier cannot hold, so the constant has an
// underscore instead. Use the value, not the name: kGeneral_tab without its k reads "General_tab",
// which is a different key.
inline constexpr char kGeneral_tab[] = "General-tab";
inline constexpr char kScannerButtonSetting_tab[] = "ScannerButtonSetting-tab";
inline constexpr char kProductName[] = "ProductName";
inline constexpr char kSaveIn[] = "SaveIn";
inline constexpr char kTempLocation[] = "TempLocation";
inline constexpr char kCompress[] = "Compress";

// One-click scans started from the settings dialog.
inline constexpr char kOneClickAutoScan[] = "OneClickAutoScan";
inline constexpr char kOneClickSave[] = "OneClickSave";
inline constexpr char kOneClickPDF[] = "OneClickPDF";
// Written Color here but Col in the push-scan key, so swapping the prefix does not work:
// "PushScanPDFColor" is no key in this list.
inline constexpr char kOneClickPDFColor[] = "OneClickPDFColor";
inline constexpr char kOneClickPDFMono[] = "OneClickPDFMono";
inline constexpr char kOneClickPDFCustom[] = "OneClickPDFCustom";
inline constexpr char kOneClickMail[] = "OneClickMail";
inline constexpr char kOneClickOCR[] = "OneClickOCR";
inline constexpr char kOneClickFilm[] = "OneClickFilm";
inline constexpr char kOneClickCustom[] = "OneClickCustom";
inline constexpr char kOneClickCopy[] = "OneClickCopy";
inline constexpr char kOneClickPrint[] = "OneClickPrint";
inline constexpr char kOneClickScan[] = "OneClickScan";

// Push scans started from the settings dialog.
inline constexpr char kPushScanAutoScan[] = "PushScanAutoScan";
// These keys lack the MFP part of the push-scan job keys further up: PushScanSave and
// PushScanMFPSave are separate entries with counts of their own. OneClickFilm and OneClickCustom
// have no partner in this group.
inline constexpr char kPushScanSave[] = "PushScanSave";
inline constexpr char kPushScanPDF[] = "PushScanPDF";
inline constexpr char kPushScanPDFCol[] = "PushScanPDFCol";
inline constexpr char kPushScanPDFMono[] = "PushScanPDFMono";
inline constexpr char kPushScanPDFCustom[] = "PushScanPDFCustom";
inline constexpr char kPushScanMail[] = "PushScanMail";
inline constexpr char kPushScanOCR[] = "PushScanOCR";
inline constexpr char kPushScanCopy[] = "PushScanCopy";
inline constexpr char kPushScanPrint[] = "PushScanPrint";
inline constexpr char kPushScanScan[] = "PushScanScan";

} // namespace PCInfo
