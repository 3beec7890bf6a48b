/*
 * Works out which applications go with the current printer model and which programs can send mail,
 * and starts them on files. Lookups by code go through application(), which prefers a registered
 * application and otherwise consults a cache built from the model's list and the installed desktop
 * entries; that cache is rebuilt during the lookup when the printer's list has changed. Starting
 * an application ends in startWith(), which turns a desktop entry or a plain program into an
 * argument vector for ProcessLauncher. The mail side keeps a separate block of records, filled by
 * updateMailApplInfo() and replaced by setNewMailApplH(); mailClientForKind() searches that block,
 * so it finds nothing until one of them has run.
 */
#include "Startwick.h"

#include "DesktopEntry.h"
#include "DesktopLaunchEntry.h"
#include "MailtoEntries.h"
#include "ModelDescription.h"
#include "PreferenceManager.h"
#include "ProcessLauncher.h"

#include <QFileInfo>
#include <QUrl>

Startwick::Startwick() = default;

Startwick::~Startwick() = default;

bool Startwick::initializeAppInfo(ModelDescription* database)
{
    // Has to be set before the refresh, which reads this member and returns at once when it is
    // null. The pointer is only borrowed, so the database must outlive its use here.
    modelDescription = database;
    refreshModelApplications();
    return modelDescription != nullptr;
}

int Startwick::mLaunchQrvWithManual(const QString& appPath, const QString& manual, const QString& anchorName,
                                    ProcessLauncher::HelperEnded ended)
{
    const QFileInfo file(manual);
    if (manual.isEmpty() || !file.isFile())
        return -43;
    QUrl url = QUrl::fromLocalFile(file.absoluteFilePath());
    if (!anchorName.isEmpty())
        url.setFragment(anchorName);
    const QStringList arguments {url.toString(QUrl::FullyEncoded)};
    ProcessLauncher& launcher = ProcessLauncher::shared();
    // The desktop's opener, also when the help file names it, tells only when
    // it ends whether a browser took the manual.
    if (appPath.isEmpty() || appPath == QLatin1String("xdg-open"))
        return launcher.startHelper(QStringLiteral("xdg-open"), arguments, std::move(ended)) ? 0 : -1;
    // A detached viewer is not followed to its end, so `ended` is answered from the start result
    // alone, and it runs before this method returns.
    const bool started = launcher.startDetached(appPath, arguments);
    if (ended)
        ended(started ? HelperEnd::HandedOn : HelperEnd::NoProgram);
    return started ? 0 : -1;
}

void Startwick::setCoApplication(int code, const CoApplication& application)
{
    applications.insert(code, application);
}

void Startwick::setApplInfo(FourCharCode creator, const ApplInformation& information)
{
    applInfos.insert(creator, information);
}

// Records set through setApplInfo() win. Failing that, the creator is turned into a code and the
// answer is built from the co-application. `information` may be null when the caller only wants to
// know whether the creator is known.
bool Startwick::getApplInfoByCreator(FourCharCode creator, ApplInformation* information) const
{
    const auto found = applInfos.constFind(creator);
    if (found != applInfos.constEnd()) {
        if (information)
            *information = *found;
        return true;
    }
    const std::int32_t code = creator == 0 ? 0 : getPurposeIDFromCreator(creator);
    if (code == 0)
        return false;
    const CoApplication known = application(code);
    // An application the model names but which is not installed still gives true, with `valid`
    // false, `enable` true and an empty location.
    if (information)
        *information = {known.installed, known.fileTypes, known.enabled, known.installed ? known.launchPath : QString()};
    return true;
}

Startwick::CoApplication Startwick::application(int code) const
{
    const auto registered = applications.constFind(code);
    if (registered != applications.constEnd())
        return *registered;
    // A registered code returns before this point, so it never triggers a refresh. For a code in
    // neither table, value() gives a default CoApplication, neither enabled nor installed.
    refreshModelApplications();
    return modelApplications.value(code);
}

// Runs on many lookups, so it compares the nine-entry list first and searches the desktop entries
// only when that list differs. It is const because the cache members it changes are mutable.
void Startwick::refreshModelApplications() const
{
    if (!modelDescription)
        return;
    // The current printer's model; a printer the model database does not
    // list has no applications.
    std::array<ModelApplication, 9> list {};
    Str255 printer;
    if (modelDescription->getCurrentPrinterName(&printer) != kNoErr
        || modelDescription->getApplicationListFromDBFile(Str255 {}, printer, &list) != kNoErr)
        list = {};
    // `modelRead` forces the first read even when the list is empty and so equals the initial
    // `modelList`.
    if (!modelRead || list != modelList)
        readApplications(list);
}

namespace {

// The desktop entry whose id is `id` ("gimp.desktop"; the suffix may be
// left out), the user's first.
QString entryFileForId(const QString& id, const QStringList& entries)
{
    // Without this check an empty id would turn into ".desktop" and be searched for as a file
    // name.
    if (id.isEmpty())
        return {};
    const QString wanted = id.endsWith(QLatin1String(".desktop")) ? id : id + QLatin1String(".desktop");
    for (const QString& path : entries) {
        if (QFileInfo(path).fileName() == wanted)
            return path;
    }
    return {};
}

} // namespace

// Reads the list even if it equals the cached one, which also picks up entries installed since.
// With a database set, the next refresh replaces the result if the current printer's list differs.
void Startwick::updateApplInfo(const std::array<ModelApplication, 9>& list)
{
    readApplications(list);
}

void Startwick::readApplications(const std::array<ModelApplication, 9>& list) const
{
    modelRead = true;
    modelList = list;
    modelApplications.clear();
    const QStringList entries = desktopEntryFiles();
    // Slot 0 is passed over: codes start at 1, and getPurposeIDFromCreator() uses 0 for "none". A
    // slot without a file name gets no cache entry, so its code reads as not enabled.
    for (int code = 1; code < int(list.size()); ++code) {
        const ModelApplication& named = list[std::size_t(code)];
        if (named.fileName.isEmpty())
            continue;
        CoApplication known;
        known.enabled = true;
        known.creator = named.creator;
        known.installName = named.displayName;
        const QString file = entryFileForId(named.fileName, entries);
        // The model's naming alone makes the application enabled. It counts as installed only if
        // its entry file is found and can be read; otherwise it keeps the model's display name and
        // an empty launch path.
        if (const std::optional<DesktopLaunchEntry> entry = file.isEmpty() ? std::nullopt : DesktopLaunchEntry::read(file)) {
            known.installed = true;
            known.launchPath = file;
            if (!entry->name.isEmpty())
                known.installName = entry->name;
            known.fileTypes = entry->mimeTypes.mid(0, 3);
        }
        modelApplications.insert(code, known);
    }
}

bool Startwick::getLaunchApplInfo(int code, LaunchApplInfo* info) const
{
    const CoApplication known = application(code);
    if (!known.enabled || !info)
        return false;
    *info = LaunchApplInfo {};
    info->creator = known.creator;
    info->supportedBitSample = known.bitsPerSample;
    info->appDispName.assign(known.installName);
    // An application that is enabled but not installed still succeeds, so a caller can show its
    // name; the alias and file types are left unset.
    if (!known.installed || known.launchPath.isEmpty())
        return true;
    info->enable = 1;
    info->alisH = ObjectTable::shared().internString(known.launchPath);
    info->url = info->alisH;
    info->appFileName.assign(QFileInfo(known.launchPath).fileName());
    for (int i = 0; i < 3 && i < known.fileTypes.size(); ++i)
        info->supportedFileTypes[i] = ObjectTable::shared().internString(known.fileTypes[i]);
    // A command line that names one file (%f, %u) takes one per request.
    bool plural = true;
    // Probes the command line with two made-up files and compares it with the line for none. With
    // "app %U" the counts are 3 and 1, so 3 >= 1 + 2 means several files. If "app %f" yields one
    // file, 2 is less than 3 and the lists differ, so it takes one. With plain "app" both lists
    // are equal, which counts as several because openArguments() appends every file. Without an
    // entry `plural` stays true, as startWith() also appends them all.
    if (const std::optional<DesktopLaunchEntry> entry = launchEntryAt(known.launchPath)) {
        const QStringList two = entry->arguments({QStringLiteral("/a"), QStringLiteral("/b")},
                                                 {QUrl::fromLocalFile(QStringLiteral("/a")),
                                                  QUrl::fromLocalFile(QStringLiteral("/b"))});
        const QStringList none = entry->arguments({}, {});
        plural = two == none || two.size() >= none.size() + 2;
    }
    info->supportPluralFiles = plural ? 1 : 0;
    return true;
}

QString Startwick::resolvedAlias(const LaunchApplInfo& info)
{
    return info.enable ? ObjectTable::shared().string(info.alisH) : QString();
}

std::int32_t Startwick::getPurposeIDFromCreator(FourCharCode creator) const
{
    // Zero is the default creator of a CoApplication, so searching for it would match applications
    // that have none.
    if (creator == 0)
        return 0;
    for (auto it = applications.constBegin(); it != applications.constEnd(); ++it) {
        if (it->creator == creator)
            return it.key();
    }
    // The refresh may clear and refill the hash, so it has to come before the iterator is taken.
    refreshModelApplications();
    for (auto it = modelApplications.constBegin(); it != modelApplications.constEnd(); ++it) {
        if (it->creator == creator)
            return it.key();
    }
    return 0;
}

int Startwick::sendOpenDocumentToSig_ApplInfo(const LaunchApplInfo& info, const QList<QUrl>& docs) const
{
    const QString path = resolvedAlias(info);
    if (path.isEmpty())
        return -43;
    QStringList files;
    for (const QUrl& doc : docs)
        files.append(doc.isLocalFile() ? doc.toLocalFile() : doc.toString());
    return startWith(path, files);
}

bool Startwick::isFelwxAtPath(const QString& path) const
{
    // The paths are compared as plain text, without resolving links. For an application from the
    // model, `launchPath` is its desktop entry file, not the program that file runs.
    const CoApplication photoPrint = application(1);
    return photoPrint.installed && !path.isEmpty() && photoPrint.launchPath == path;
}

int Startwick::launchFelwx(int, const QStringList& docs) const
{
    return sendOpenDocument(1, docs);
}

// Mail settings keep this value, so changing the calculation would orphan stored choices. Only the
// file name counts: the same entry in a user and a system folder gets the same kind.
std::int32_t Startwick::mailKindForEntryFile(const QString& path)
{
    // FNV-1a of the file name, kept positive: -1 stays "no mail program".
    std::uint32_t hash = 2166136261u;
    for (const char byte : QFileInfo(path).fileName().toUtf8()) {
        hash ^= std::uint8_t(byte);
        hash *= 16777619u;
    }
    // Clearing the top bit limits the result to 0 through 2147483647; a hash of 0xffffffff, which
    // would otherwise read as -1, becomes 2147483647.
    return std::int32_t(hash & 0x7fffffffu);
}

namespace {

bool isMailProgramFile(const QFileInfo& file)
{
    if (!file.isAbsolute() || !file.isFile())
        return false;
    // A desktop entry has to be readable as a launch entry, whatever its permissions; any other
    // file needs to be executable.
    if (file.suffix() == QLatin1String("desktop"))
        return DesktopLaunchEntry::read(file.absoluteFilePath()).has_value();
    return file.isExecutable();
}

MailApplEntry mailEntryFor(const QString& path)
{
    MailApplEntry record{};
    record.inUse = 1;
    record.kind = Startwick::mailKindForEntryFile(path);
    record.available = isMailProgramFile(QFileInfo(path)) ? 1 : 0;
    record.url = ObjectTable::shared().internString(path);
    return record;
}

bool listHolds(const Handle<MailApplEntry>& block, const QString& path)
{
    for (const MailApplEntry& record : block.values()) {
        if (ObjectTable::shared().string(record.url) == path)
            return true;
    }
    return false;
}

// A program without an entry of its own gets the mailto: URL as its one
// argument; the path is quoted by the entry format's rules.
DesktopLaunchEntry entryForProgram(const QString& program)
{
    QString quoted = program;
    // The backslash must be handled first. "a$b" becomes "a\$b"; were the backslash replaced last,
    // the one just added would be doubled as well.
    for (const QChar special : {QLatin1Char('\\'), QLatin1Char('"'), QLatin1Char('`'), QLatin1Char('$')})
        quoted.replace(special, QString(QLatin1Char('\\')) + special);
    DesktopLaunchEntry entry;
    entry.path = program;
    entry.name = QFileInfo(program).fileName();
    entry.exec = QLatin1Char('"') + quoted + QStringLiteral("\" %u");
    return entry;
}

} // namespace

QStringList Startwick::storedMailApplPaths(const QVariant& value)
{
    QStringList paths;
    if (value.typeId() != QMetaType::QVariantList)
        return paths;
    for (const QVariant& item : value.toList()) {
        if (item.typeId() != QMetaType::QString)
            continue;
        const QString path = item.toString();
        // Order is kept and the first of two equal paths stays. Whether the file exists is not
        // checked, so a program that is currently missing remains in the list.
        if (!path.isEmpty() && QFileInfo(path).isAbsolute() && !path.contains(QChar(0)) && !paths.contains(path))
            paths.append(path);
    }
    return paths;
}

void Startwick::updateMailApplInfo(ModelDescription* database)
{
    // Null keeps the database given earlier, so the list can be refreshed without passing it
    // again.
    if (database)
        modelDescription = database;
    // What the user kept comes first and stays, whether installed now or not.
    QStringList files = storedMailApplPaths(PreferenceManager::sharedManager().prefObjectForKey(
        QLatin1String(kMailApplListKey)));
    for (const QString& path : mailtoEntryFiles()) {
        if (!files.contains(path))
            files.append(path);
    }
    if (modelDescription) {
        // The model names its mail programs by their desktop-entry file.
        const QStringList entries = desktopEntryFiles();
        // Names are compared without their last suffix, so "org.foo.Mail.desktop" counts as
        // "org.foo.Mail". The inner loop does not stop at a match, so several entry files can be
        // added for one name.
        for (const ModelApplication& application : modelDescription->getMailApplicationList()) {
            for (const QString& path : entries) {
                if (!files.contains(path) && !application.fileName.isEmpty()
                    && QFileInfo(path).completeBaseName() == QFileInfo(application.fileName).completeBaseName())
                    files.append(path);
            }
        }
    }
    std::vector<MailApplEntry> block;
    block.reserve(std::size_t(files.size()));
    for (const QString& path : files)
        block.push_back(mailEntryFor(path));
    mMailApplH.replaceAll(std::move(block));
}

std::unique_ptr<Handle<MailApplEntry>> Startwick::createMailApplH()
{
    return std::make_unique<Handle<MailApplEntry>>();
}

// Gives null both for a null block and when the new block cannot be filled, so callers must test
// the result before editing it.
std::unique_ptr<Handle<MailApplEntry>> Startwick::copyMailApplInfo(const Handle<MailApplEntry>* block)
{
    if (!block)
        return nullptr;
    auto copy = createMailApplH();
    if (copy->replaceAll(block->values()) != kNoErr)
        return nullptr;
    return copy;
}

void Startwick::diaposeMailApplInfo(std::unique_ptr<Handle<MailApplEntry>> copy, bool)
{
    copy.reset();
}

bool Startwick::setNewMailApplH(std::unique_ptr<Handle<MailApplEntry>> list, std::int32_t numEntries)
{
    // Ownership has already passed to this method, so the caller's block is freed even when the
    // answer is false. A count of 0 is valid and stores an empty list.
    if (!list || numEntries < 0 || std::size_t(numEntries) > list->size())
        return false;
    std::vector<MailApplEntry> block(list->values().begin(), list->values().begin() + numEntries);
    QVariantList paths;
    for (const MailApplEntry& record : block)
        paths.append(ObjectTable::shared().string(record.url));
    // The preference is written before the block is replaced, so a failed write leaves the current
    // list as it was.
    if (!PreferenceManager::sharedManager().setPrefObject(paths, QLatin1String(kMailApplListKey)))
        return false;
    return mMailApplH.replaceAll(std::move(block)) == kNoErr;
}

std::int16_t Startwick::addMailApplInfoByURL(Handle<MailApplEntry>* block, const QUrl& applURL)
{
    if (!block || !applURL.isLocalFile())
        return -50;
    const QFileInfo file(applURL.toLocalFile());
    if (!file.isAbsolute())
        return -50;
    if (!file.exists())
        return -43;
    const QString path = file.absoluteFilePath();
    // Checked before the program test, so a listed file that can no longer be started reports -48
    // rather than -50.
    if (listHolds(*block, path))
        return -48;
    if (!isMailProgramFile(file))
        return -50;
    return block->append(mailEntryFor(path)) == kNoErr ? 0 : -50;
}

std::int16_t Startwick::removeMailApplInfoByFS(Handle<MailApplEntry>* block, std::int32_t delOffset, bool)
{
    // Offsets count from 0: a block of three entries accepts 0 to 2. The sign is tested before the
    // cast, which would turn a negative offset into a huge one.
    if (!block || delOffset < 0 || std::size_t(delOffset) >= block->size())
        return -50;
    return block->erase(std::size_t(delOffset)) == kNoErr ? 0 : -50;
}

std::optional<DesktopLaunchEntry> Startwick::mailClientForKind(std::int32_t kind) const
{
    if (kind == -1)
        return std::nullopt;
    // The first available record of this kind decides, even if its program then yields no entry.
    // `available` dates from when the record was made, so the file is looked at again below.
    for (const MailApplEntry& record : mMailApplH.values()) {
        if (!record.inUse || !record.available || record.kind != kind)
            continue;
        const QString path = ObjectTable::shared().string(record.url);
        if (path.endsWith(QLatin1String(".desktop")))
            return DesktopLaunchEntry::read(path);
        // A plain program is started through a desktop entry that runs it, if there is one; only
        // without one is an entry made up for it.
        if (std::optional<DesktopLaunchEntry> entry = launchEntryAt(path))
            return entry;
        if (QFileInfo(path).isExecutable())
            return entryForProgram(path);
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<DesktopLaunchEntry> Startwick::launchEntryAt(const QString& path)
{
    const std::optional<DesktopEntry::Application> application = DesktopEntry::applicationForPath(path);
    if (!application)
        return std::nullopt;
    return DesktopLaunchEntry::read(application->entryPath);
}

QStringList Startwick::openArguments(const DesktopLaunchEntry& entry, const QStringList& files)
{
    QList<QUrl> urls;
    for (const QString& file : files)
        urls.append(QUrl::fromLocalFile(file));
    // With "/a", a line "viewer" gives the same single word with and without files, so "/a" is
    // added; "viewer %f" already contains it and stays as it is. An empty result from a malformed
    // line stays empty, which startWith() reports as -43.
    QStringList words = entry.arguments(files, urls);
    // The same words without files: the line names none, so they follow at
    // the end rather than being lost.
    if (!words.isEmpty() && !files.isEmpty() && words == entry.arguments({}, {}))
        words += files;
    return words;
}

int Startwick::startWith(const QString& launchPath, const QStringList& files)
{
    if (launchPath.isEmpty())
        return -43;
    // Stays empty for a ".desktop" path that yields no entry, so such a file is never run as if it
    // were a program itself.
    QStringList words;
    if (const std::optional<DesktopLaunchEntry> entry = launchEntryAt(launchPath))
        words = openArguments(*entry, files);
    else if (!launchPath.endsWith(QLatin1String(".desktop")))
        words = QStringList {launchPath} + files;
    if (words.isEmpty())
        return -43;
    const QString program = words.takeFirst();
    return ProcessLauncher::shared().startDetached(program, words) ? 0 : -1;
}

int Startwick::sendOpenDocument(int code, const QStringList& files) const
{
    const CoApplication known = application(code);
    // Stops here with -43, so an application that is named by the model but not installed never
    // reaches startWith().
    if (!known.installed)
        return -43;
    return startWith(known.launchPath, files);
}
