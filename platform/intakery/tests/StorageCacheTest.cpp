/*
 * Writes small folders of pictures into a temporary home and checks how CIntakery lists them,
 * reports each entry's name, size, bounds and date, and notices that a folder or volume has gone.
 * A typical case fills a cache with CardInit, ListFolder or initFromPaths and then asks by entry
 * number, counting from 1. Those numbers follow the listing order, so a picture added to the
 * shared folder shifts the entries other tests name. The volume lookup runs on an invented sysfs
 * tree and mount list instead, and the date tests assemble JPEG segments byte by byte.
 */
#include "CIntakery.h"
#include "CardVolumes_p.h"
#include "IntakeryFixtures.h"
#include "TempHome.h"
#include "VolumeMonitor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <ctime>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QUrl folderUrlOf(const QString& path)
{
    return QUrl::fromLocalFile(path);
}

// Collects the names in entry order, so one comparison checks both the content and the order of a
// listing. It uses EXPECT because the ASSERT macros cannot be used in a function that returns a
// value.
QStringList entryNames(const CIntakery& cache)
{
    QStringList names;
    // Entries run from 1 up to and including entryCount(); an empty cache gives an empty list.
    for (std::int32_t entry = 1; entry <= cache.entryCount(); ++entry) {
        Str255 name;
        EXPECT_EQ(cache.GetFileNameAt(entry, &name), kNoErr);
        names.append(name.toString());
    }
    return names;
}

// The folder the listing tests share: three pictures directly in it, two more below it, and two
// files a listing has to leave out.
class StorageCache : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        // Cuts the last component off the path, so ".../box/x" becomes ".../box".
        folder = path(QStringLiteral("box/x")).section(QLatin1Char('/'), 0, -2);
        const QImage red = solidImage(QSize(40, 30), Qt::red);
        writeJpeg(folder + QStringLiteral("/b.jpg"), red, 72);
        writePng(folder + QStringLiteral("/a.png"), solidImage(QSize(8, 6), Qt::blue), 72);
        // The text file and the hidden picture further down must stay out of the counts: 3 for the
        // folder alone, 5 with its subfolders.
        writeBytes(folder + QStringLiteral("/c.txt"), "not a picture");
        writeBytes(folder + QStringLiteral("/e.pdf"), pdfBytes({{fillContent(Qt::red)}}));
        writeJpeg(folder + QStringLiteral("/.hidden.jpg"), red, 72);
        // The two nested pictures sit at different depths, so a tree listing that went down just
        // one level would give 4 instead of 5.
        writeTiff(folder + QStringLiteral("/Save_20240301/d.tif"), red, TiffKind::Rgb8, 72);
        writePng(folder + QStringLiteral("/Save_20240301/deeper/f.png"), red, 72);
    }

    QString folder;
};

TEST_F(StorageCache, ListsPicturesByNameFolderFirstAndCountsFromOne)
{
    CIntakery own;
    EXPECT_EQ(own.CardInit(folderUrlOf(folder), 0, -1, 0, CIntakery::kScopeFolder), 3);
    EXPECT_EQ(entryNames(own), QStringList({"a.png", "b.jpg", "e.pdf"}));

    CIntakery tree;
    EXPECT_EQ(tree.CardInit(folderUrlOf(folder), 0, -1, 0, CIntakery::kScopeFolderTree), 5);
    // The names are sorted within each folder, not across the tree: "d.tif" comes after "e.pdf"
    // because it lies one folder deeper.
    EXPECT_EQ(entryNames(tree), QStringList({"a.png", "b.jpg", "e.pdf", "d.tif", "f.png"}));

    QUrl url;
    ASSERT_EQ(tree.GetFileURLAt(&url, 4, nullptr, 1), kNoErr);
    EXPECT_EQ(url, folderUrlOf(folder + QStringLiteral("/Save_20240301/d.tif")));
    // With five entries, 0 and 6 are the nearest numbers outside the range. The four getters must
    // refuse them alike with kParamErr.
    for (const std::int32_t outside : {0, -1, 6, 70000}) {
        EXPECT_EQ(tree.GetFileURLAt(&url, outside), kParamErr) << outside;
        QString path;
        EXPECT_EQ(tree.GetFilePathAt(&path, 2048, outside), kParamErr) << outside;
        Str255 name;
        EXPECT_EQ(tree.GetFileNameAt(outside, &name), kParamErr) << outside;
        DateTimeRec date;
        EXPECT_EQ(tree.GetFileDateAt(outside, &date), kParamErr) << outside;
    }

    CIntakery missing;
    // A folder that does not exist counts as an empty listing, 0. The -1 of a card that cannot be
    // found belongs to kScopeCard.
    EXPECT_EQ(missing.CardInit(folderUrlOf(folder + QStringLiteral("/none")), 0, -1, 0, CIntakery::kScopeFolderTree), 0);
}

TEST_F(StorageCache, EntryFactsForTooltips)
{
    CIntakery cache;
    ASSERT_EQ(cache.CardInit(folderUrlOf(folder), 0, -1, 0, CIntakery::kScopeFolder), 3);
    qint64 size = 0;
    // Entry 2 is b.jpg and entry 1 is a.png, by name order. The bounds start at the origin and
    // give the picture's 8 x 6 pixels.
    ASSERT_EQ(cache.GetFileSizeAt(2, &size), kNoErr);
    EXPECT_EQ(size, QFileInfo(folder + QStringLiteral("/b.jpg")).size());
    QRect bounds;
    ASSERT_EQ(cache.GetImageBoundsAt(1, &bounds), kNoErr);
    EXPECT_EQ(bounds, QRect(0, 0, 8, 6));

    QString path;
    ASSERT_EQ(cache.GetFilePathAt(&path, 2048, 1), kNoErr);
    EXPECT_EQ(path, folder + QStringLiteral("/a.png"));
    // The limit counts bytes of the encoded file name, not characters, and includes a terminating
    // zero. A path of n bytes therefore passes with n + 1 and is refused with n, which gives
    // kBadNameErr instead of a shortened path.
    const int bytes = int(QFile::encodeName(path).size());
    EXPECT_EQ(cache.GetFilePathAt(&path, bytes + 1, 1), kNoErr) << "the path and its terminating zero fit";
    EXPECT_EQ(cache.GetFilePathAt(&path, bytes, 1), kBadNameErr);
}

TEST_F(StorageCache, DateIsTheExifShootingDateElseTheModificationDate)
{
    const QString dated = path(QStringLiteral("dates/1.jpg"));
    ExifSpec exif;
    exif.shootingDate = QDateTime(QDate(2023, 7, 9), QTime(14, 5, 6));
    writeJpeg(dated, solidImage(QSize(8, 8), Qt::red), 72, &exif);
    const QString plain = path(QStringLiteral("dates/2.png"));
    writePng(plain, solidImage(QSize(8, 8), Qt::red), 72);
    // The file time can only be set through an open file. Closing it before the listing ensures
    // that nothing is written later that could move the time again.
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2020, 2, 29), QTime(23, 59, 58)), QFileDevice::FileModificationTime));
    file.close();

    CIntakery cache;
    ASSERT_EQ(cache.CardInit(folderUrlOf(QFileInfo(dated).path()), 0, -1, 0, CIntakery::kScopeFolder), 2);
    DateTimeRec date;
    ASSERT_EQ(cache.GetFileDateAt(1, &date), kNoErr);
    // The fields are compared as one array, so a mismatch prints the whole date. The last field
    // counts weekdays from Sunday as 1, which makes Saturday, 29 February 2020, a 7 below.
    EXPECT_EQ((std::array<int, 7>{date.year, date.month, date.day, date.hour, date.minute, date.second,
                                  date.dayOfWeek}),
              (std::array<int, 7>{2023, 7, 9, 14, 5, 6, 1}))
        << "9 July 2023 was a Sunday";
    ASSERT_EQ(cache.GetFileDateAt(2, &date), kNoErr);
    EXPECT_EQ((std::array<int, 7>{date.year, date.month, date.day, date.hour, date.minute, date.second,
                                  date.dayOfWeek}),
              (std::array<int, 7>{2020, 2, 29, 23, 59, 58, 7}));
}

TEST_F(StorageCache, AddedFilesAppendAndRenamedEntriesFollowTheirFile)
{
    CIntakery cache;
    ASSERT_EQ(cache.CardInit(folderUrlOf(folder), 0, -1, 0, CIntakery::kScopeFolder), 3);
    const QString found = folder + QStringLiteral("/Save_20240301/d.tif");
    // The return value is the number of the new entry, and 0 means the file was not added. The
    // text file and the missing picture below both give 0 and leave the count at 5.
    EXPECT_EQ(cache.AddFilePath(found), 4);
    EXPECT_EQ(cache.AddFilePath(found), 5) << "a search hit added twice gives two entries";
    EXPECT_EQ(cache.AddFilePath(folder + QStringLiteral("/c.txt")), 0);
    EXPECT_EQ(cache.AddFilePath(folder + QStringLiteral("/gone.jpg")), 0);
    EXPECT_EQ(cache.entryCount(), 5);

    const QString renamed = folder + QStringLiteral("/renamed.jpg");
    ASSERT_TRUE(QFile::rename(folder + QStringLiteral("/b.jpg"), renamed));
    // The file is renamed on disk first and the entry is pointed at the new path afterwards. The
    // entry keeps its number 2, although "renamed.jpg" would sort behind "e.pdf" in a fresh
    // listing.
    ASSERT_EQ(cache.SetFilePathAt(renamed, 2), kNoErr);
    QUrl url;
    ASSERT_EQ(cache.GetFileURLAt(&url, 2), kNoErr);
    EXPECT_EQ(url, folderUrlOf(renamed));
    Str255 name;
    ASSERT_EQ(cache.GetFileNameAt(2, &name), kNoErr);
    EXPECT_EQ(name.toString(), QStringLiteral("renamed.jpg"));
    EXPECT_EQ(cache.SetFilePathAt(renamed, 6), kParamErr);
}

TEST_F(StorageCache, ListOfPathsKeepsItsOrderAndPollNoticesAVanishedFolder)
{
    CIntakery history;
    const QStringList paths = {folder + QStringLiteral("/e.pdf"), folder + QStringLiteral("/c.txt"),
                               folder + QStringLiteral("/a.png"), folder + QStringLiteral("/none.jpg")};
    // Of the four paths, the text file and the missing one are dropped, which leaves 2. The others
    // stay in the order given, so "e.pdf" remains ahead of "a.png".
    EXPECT_EQ(history.initFromPaths(paths), 2);
    EXPECT_EQ(entryNames(history), QStringList({"e.pdf", "a.png"}));
    // Polling works for a list of paths too and returns its number of entries, as it does for a
    // folder.
    EXPECT_EQ(history.pollCard(), 2);

    CIntakery card;
    ASSERT_EQ(card.CardInit(folderUrlOf(folder), 0, -1, 0, CIntakery::kScopeFolderTree), 5);
    EXPECT_EQ(card.pollCard(), 5);
    ASSERT_TRUE(QDir(folder).removeRecursively());
    EXPECT_EQ(card.pollCard(), -1) << "the card was taken out";
}

// A name that is not UTF-8 (Latin-1 from an old camera or archive) is listed
// and the file behind it is read: its size, bounds, date and picture.
TEST_F(StorageCache, NamesThatAreNotUtf8AreListedAndOpen)
{
    const QString raw = path(QStringLiteral("raw/x")).section(QLatin1Char('/'), 0, -2);
    // From here on names are handled as raw bytes through POSIX calls, because the bytes 0xE9,
    // 0xFF and 0xE0 used below are not valid UTF-8 where they stand.
    const QByteArray base = QFile::encodeName(raw);
    // The fixture writers take a QString, so the pictures are written under plain names and
    // renamed to the raw bytes afterwards.
    writeJpeg(raw + QStringLiteral("/latin.jpg"), solidImage(QSize(40, 30), Qt::red), 72);
    writePng(raw + QStringLiteral("/sub.png"), solidImage(QSize(8, 6), Qt::blue), 72);
    // A hex escape in a C string runs on for as long as hex digits follow. The space or dot behind
    // each escape here ends it; a letter from a to f in that place would become part of the
    // escape.
    ASSERT_EQ(::mkdir((base + "/\xff folder").constData(), 0700), 0);
    ASSERT_EQ(::rename((base + "/latin.jpg").constData(), (base + "/caf\xe9.jpg").constData()), 0);
    ASSERT_EQ(::rename((base + "/sub.png").constData(), (base + "/\xff folder/\xe0 sub.png").constData()), 0);

    CIntakery cache;
    ASSERT_EQ(cache.CardInit(folderUrlOf(raw), 0, -1, 0, CIntakery::kScopeFolderTree), 2);
    QUrl url;
    ASSERT_EQ(cache.GetFileURLAt(&url, 1), kNoErr);
    qint64 size = 0;
    ASSERT_EQ(cache.GetFileSizeAt(1, &size), kNoErr);
    // The size is read a second time by the raw name, independently of how Qt maps such names, so
    // the two must agree about the same file.
    struct stat info {};
    ASSERT_EQ(::stat((base + "/caf\xe9.jpg").constData(), &info), 0);
    EXPECT_EQ(size, qint64(info.st_size));
    QRect bounds;
    ASSERT_EQ(cache.GetImageBoundsAt(1, &bounds), kNoErr);
    EXPECT_EQ(bounds, QRect(0, 0, 40, 30));
    DateTimeRec date;
    EXPECT_EQ(cache.GetFileDateAt(1, &date), kNoErr);
    CIntakery reader;
    // The URL from the cache has to lead back to the file with the raw name; opening it shows that
    // no byte was lost on the way through QString and QUrl.
    ASSERT_EQ(reader.LoadPhotoURL(url, -1, -1), kNoErr);
    EXPECT_EQ(reader.image().size(), QSize(40, 30));

    ASSERT_EQ(cache.GetImageBoundsAt(2, &bounds), kNoErr) << "the file in the folder whose name is not UTF-8";
    EXPECT_EQ(bounds, QRect(0, 0, 8, 6));

    // The folder itself, named so, is watched and read too.
    ASSERT_EQ(cache.GetFileURLAt(&url, 2), kNoErr);
    CIntakery inner;
    // The parent folder is taken from the URL of entry 2, so its name has already passed through
    // the cache once before it is listed again.
    const QUrl innerFolder = QUrl::fromLocalFile(url.toLocalFile().section(QLatin1Char('/'), 0, -2));
    ASSERT_EQ(inner.CardInit(innerFolder, 0, -1, 0, CIntakery::kScopeFolder), 1);
    EXPECT_EQ(inner.pollCard(), 1);
    // The file goes first, since rmdir removes only an empty folder. With the folder gone the poll
    // must turn to -1.
    ASSERT_EQ(::unlink((base + "/\xff folder/\xe0 sub.png").constData()), 0);
    ASSERT_EQ(::rmdir((base + "/\xff folder").constData()), 0);
    EXPECT_EQ(inner.pollCard(), -1);
}

TEST_F(StorageCache, CardOfAReaderWithoutAVolumeIsMinusOne)
{
    CIntakery card;
    QUrl volume(QStringLiteral("file:///unchanged"));
    // An empty URL with kScopeCard asks for a reader's volume by product ID. USB product IDs have
    // 16 bits, so 0x7FFF0001 cannot belong to a real device and the result does not depend on what
    // is plugged into the machine.
    EXPECT_EQ(card.CardInit(QUrl(), 1, 0x7FFF0001, 1, CIntakery::kScopeCard, &volume, nullptr, 0), -1);
    // A failed lookup must leave the caller's URL as it was, which is why it starts with a
    // recognisable value instead of an empty one.
    EXPECT_EQ(volume, QUrl(QStringLiteral("file:///unchanged")));
    EXPECT_EQ(card.entryCount(), 0);
}

// A card reader's volume as the volume layer reports it; the card is a
// fixture folder that stays behind when the volume goes, as a mount point
// under /mnt does.
class FixtureCard final : public VolumeMonitor::Backend {
public:
    // This backend has nothing to say about ordinary mounts and refuses to mount with kIoErr; the
    // removable list is its one source of volumes.
    QList<VolumeMonitor::MountedVolume> mountedVolumes() override { return {}; }
    StatusCode mount(const QUrl&, const QString&, QString*) override { return kIoErr; }
    QList<VolumeMonitor::MountedVolume> removableVolumes() override { return volumes; }
    // Public, so the test can change what is plugged in while the backend is installed.
    QList<VolumeMonitor::MountedVolume> volumes;
};

TEST_F(StorageCache, CardPollTurnsNegativeWhenItsVolumeIsUnmounted)
{
    auto owned = std::make_unique<FixtureCard>();
    // Ownership moves to VolumeMonitor below, so a plain pointer is kept to reach the volume list
    // afterwards.
    FixtureCard* card = owned.get();
    VolumeMonitor::MountedVolume volume;
    volume.rootPath = folder;
    volume.productID = 0x1a2b;
    card->volumes = {volume};
    VolumeMonitor::setBackendForTest(std::move(owned));

    CIntakery reader;
    QUrl found;
    // The volume is found by its product ID 0x1a2b, and its root comes back in `found`. The count
    // of 5 shows that a card is listed with its subfolders.
    EXPECT_EQ(reader.CardInit(QUrl(), 1, 0x1a2b, 1, CIntakery::kScopeCard, &found), 5);
    EXPECT_EQ(found, folderUrlOf(folder));
    EXPECT_EQ(reader.pollCard(), 5);

    // The list is emptied before the change is announced, so a reader that asks again on the
    // announcement finds no volume.
    card->volumes.clear();
    VolumeMonitor::volumesChanged();
    // The folder is still there, so the -1 that follows can come only from the missing volume and
    // not from a missing folder.
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(reader.pollCard(), -1);
    // Takes the fixture out again so that later tests do not run on it. The checks above are
    // EXPECTs, which do not leave the test early, so this line is reached even when one fails.
    VolumeMonitor::setBackendForTest(nullptr);
}

// A sysfs tree like the kernel's: /sys/class/block/<name> links into the
// device tree, below the USB device that carries idProduct.
class CardVolumeLookup : public TempHome {
protected:
    // Lays out one device. For "sdb1" on "usb1/1-1" the block folder is
    // usb1/1-1/1-1:1.0/host6/block/sdb/sdb1, with idProduct up in usb1/1-1. The middle part is the
    // same for all devices, so each needs a usbDevice of its own.
    void addBlockDevice(const QString& name, const QString& usbDevice, const char* product)
    {
        const QString deviceFolder = root() + QStringLiteral("/sys/devices/pci0000:00/") + usbDevice;
        const QString blockFolder = deviceFolder + QStringLiteral("/1-1:1.0/host6/block/sdb/") + name;
        ASSERT_TRUE(QDir().mkpath(blockFolder));
        // A null product leaves idProduct out, as for a device that states none. The line break is
        // there because sysfs attributes end with one.
        if (product)
            writeBytes(deviceFolder + QStringLiteral("/idProduct"), QByteArray(product) + "\n");
        QDir().mkpath(root() + QStringLiteral("/sys/class/block"));
        // A symbolic link, as in sysfs: idProduct lies above the link's target, not above the link
        // itself, so a search upwards has to start from the resolved path.
        ASSERT_TRUE(QFile::link(blockFolder, root() + QStringLiteral("/sys/class/block/") + name));
    }
};

TEST_F(CardVolumeLookup, FindsTheRemovableVolumeBelowTheReadersUsbDevice)
{
    addBlockDevice(QStringLiteral("sdb1"), QStringLiteral("usb1/1-1"), "1a2b");
    addBlockDevice(QStringLiteral("sdc1"), QStringLiteral("usb2/2-1"), "0c3d");
    addBlockDevice(QStringLiteral("sdd1"), QStringLiteral("usb3/3-1"), nullptr);
    const QString sys = root() + QStringLiteral("/sys");
    // sda1 has no block device in the tree, sdc1 has a product ID but is mounted under /home, and
    // sdd1 is mounted in a removable place but has no idProduct. Only sdb1 has both a product ID
    // and a removable mount point.
    const QList<CardVolumes::Mount> mounts = {
        {QStringLiteral("/"), QStringLiteral("/dev/sda1")},
        {QStringLiteral("/home/user/sdc"), QStringLiteral("/dev/sdc1")},   // not a removable mount point
        {QStringLiteral("/media/user/CARD"), QStringLiteral("/dev/sdb1")},
        {QStringLiteral("/run/media/user/OTHER"), QStringLiteral("/dev/sdd1")},
    };
    EXPECT_EQ(CardVolumes::findVolume(mounts, sys, 0x1a2b), QStringLiteral("/media/user/CARD"));
    // idProduct holds bare hex digits, so "0c3d" means 0x0c3d.
    EXPECT_EQ(CardVolumes::findVolume(mounts, sys, 0x0c3d), QString()) << "mounted outside the removable places";
    EXPECT_EQ(CardVolumes::findVolume(mounts, sys, 0x9999), QString());
    // -1 must not match sdd1, whose product ID is missing.
    EXPECT_EQ(CardVolumes::findVolume(mounts, sys, -1), QString());
}

} // namespace

namespace {

// Appends the lowest `bytes` bytes of the value, least significant first: 0x8769 with 2 bytes
// gives 69 87.
void putLittle(QByteArray& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// An APP1 Exif segment whose original date sits `gap` bytes past its
// directories, so the segment's size is chosen by the case.
QByteArray exifSegment(const QByteArray& date, int gap)
{
    // The lengths are given explicitly here and for "Exif\0\0" because the literals contain zero
    // bytes, at which a QByteArray made without a length would stop.
    QByteArray tiff("II*\0", 4);
    // The first directory starts at offset 8 with one entry of tag 0x8769, the pointer to the Exif
    // directory. Its value is 26 = 8 + 2 for the count + 12 for the entry + 4 for the
    // next-directory field.
    putLittle(tiff, 8, 4);
    putLittle(tiff, 1, 2);
    putLittle(tiff, 0x8769, 2);
    putLittle(tiff, 4, 2);
    putLittle(tiff, 1, 4);
    putLittle(tiff, 26, 4);
    putLittle(tiff, 0, 4);
    // The Exif directory at 26 has one entry, tag 0x9003, the original date, as ASCII text. The 20
    // bytes are 19 characters and a zero, so `date` must be 19 long. The directory ends at 26 + 2
    // + 12 + 4 = 44, where the gap begins.
    putLittle(tiff, 1, 2);
    putLittle(tiff, 0x9003, 2);
    putLittle(tiff, 2, 2);
    putLittle(tiff, 20, 4);
    putLittle(tiff, 44 + std::uint32_t(gap), 4);
    putLittle(tiff, 0, 4);
    tiff.append(QByteArray(gap, '\0')).append(date).append('\0');
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    // A JPEG segment length is big-endian and counts its own two bytes but not the marker. With
    // gap 0 the body is 6 + 64 = 70 bytes, the length 72 and the segment 74. The length must stay
    // within 65535, which limits the gap.
    const int length = int(body.size()) + 2;
    return QByteArray("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + body;
}

// An APP2 segment of `size` bytes in all, standing in for a colour profile.
QByteArray paddingSegment(int size)
{
    // For size 60000 this is 2 marker bytes, 2 length bytes holding 59998, and 59996 bytes of
    // filling. The size must lie between 4 and 65537 for the length to fit.
    const int length = size - 2;
    return QByteArray("\xFF\xE2", 2) + char(length >> 8) + char(length & 0xFF) + QByteArray(length - 2, 'p');
}

// The date is read from the file's head, grown only as far as the JPEG's
// segments need; wherever the Exif block sits, the date is the one the
// first 128 KB of the file give: found when the block ends within them,
// else the file's modification date.
TEST_F(StorageCache, ExifDatesAreFoundWhereverTheBlockSitsInTheFirst128KB)
{
    // The template picture lives in a folder of its own so that it is not counted with the cases.
    const QString scratch = path(QStringLiteral("scratch/p.jpg"));
    writeJpeg(scratch, solidImage(QSize(16, 16), Qt::red), 72);
    QFile picture(scratch);
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    const QByteArray soi("\xFF\xD8", 2);
    // The picture without its two-byte start marker, so that segments can be put in between.
    const QByteArray rest = picture.readAll().mid(2);
    const QByteArray exif = exifSegment("2021:05:06 07:08:09", 0);
    const QDateTime modified(QDate(2019, 1, 2), QTime(3, 4, 5));
    const QDateTime shot(QDate(2021, 5, 6), QTime(7, 8, 9));

    struct Case {
        const char* name;
        QByteArray bytes;
        QDateTime date;
    };
    // The Exif block is 74 bytes. In "just within" the last padding is 131072 - 2 - 125000 - 74 =
    // 5996 bytes, so the block ends exactly at 131072. In "crossing" it starts at 2 + 65000 +
    // 65000 + 1040 = 131042 and ends at 131116, 44 bytes too far.
    const Case cases[] = {
        { "block first", soi + exif + rest, shot },
        { "block behind a 60 KB segment", soi + paddingSegment(60000) + exif + rest, shot },
        { "block of 50 KB, date at its end", soi + exifSegment("2021:05:06 07:08:09", 50000) + rest, shot },
        { "block ending just within 128 KB",
            soi + paddingSegment(65000) + paddingSegment(60000) + paddingSegment(131072 - 2 - 125000 - int(exif.size()))
                + exif + rest,
            shot },
        { "block crossing 128 KB",
            soi + paddingSegment(65000) + paddingSegment(65000) + paddingSegment(1040) + exif + rest, modified },
        { "no block", soi + rest, modified },
        { "block after the scan", soi + rest.left(rest.size() - 2) + exif + QByteArray("\xFF\xD9", 2), modified },
        { "file cut inside the block", soi + paddingSegment(10000) + exif.left(exif.size() - 5), modified },
        { "file cut inside a segment before it", soi + paddingSegment(30000).left(20000), modified },
    };
    int n = 0;
    QStringList names;
    for (const Case& c : cases) {
        // Two digits with leading zeros make the name order equal the case order, so entry i + 1
        // is case i.
        const QString name = QStringLiteral("heads/%1.jpg").arg(n++, 2, 10, QLatin1Char('0'));
        writeBytes(path(name), c.bytes);
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The file time is set to a date other than the shooting date, so the result tells which
        // of the two was used.
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
        names.append(c.name);
    }

    CIntakery cache;
    ASSERT_EQ(cache.ListFolder(folderUrlOf(path(QStringLiteral("heads"))), CIntakery::kScopeFolder, true,
                  std::numeric_limits<std::int32_t>::max(), {}),
        n);
    for (int i = 0; i < n; ++i) {
        DateTimeRec date;
        ASSERT_EQ(cache.GetFileDateAt(i + 1, &date), kNoErr) << names[i].toStdString();
        const QDateTime want = cases[i].date;
        EXPECT_EQ((std::array<int, 6>{date.year, date.month, date.day, date.hour, date.minute, date.second}),
            (std::array<int, 6>{want.date().year(), want.date().month(), want.date().day(), want.time().hour(),
                want.time().minute(), want.time().second()}))
            << names[i].toStdString();
    }
}

// Local time under a zone with clock changes, set from a rule (no zone files
// needed) and put back afterwards.
class ZoneWithClockChanges {
public:
    ZoneWithClockChanges()
        : had(qEnvironmentVariableIsSet("TZ")), before(qgetenv("TZ"))
    {
        // In POSIX rules the sign is reversed, so CET-1 is one hour ahead of UTC. M3.5.0 is the
        // last Sunday of March at the default 02:00, and M10.5.0/3 the last Sunday of October at
        // 03:00. tzset() makes the C library take up the new value.
        qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
        ::tzset();
    }
    ~ZoneWithClockChanges()
    {
        if (had)
            qputenv("TZ", before);
        else
            qunsetenv("TZ");
        ::tzset();
    }

private:
    // Tells a TZ that was not set from one set to an empty string, which qgetenv alone would not
    // distinguish.
    bool had;
    QByteArray before;
};

// Each picture's date and its seconds, listed with dates or dated when
// asked, in a zone that moves its clocks on 26 March 2023 (02:00 becomes
// 03:00) and 29 October 2023 (03:00 goes back to 02:00): the record is what
// QDateTime makes of the Exif fields (or of the file's time when they name
// no valid local time), and the seconds are the instant the record's local
// time names; for a time the autumn change repeats, one of its two instants.
TEST_F(StorageCache, DatesAndTheirSecondsAreTheLocalTimesOfTheirFields)
{
    // Named and declared first, so the zone is in force before any date is made and is put back
    // after the other locals are gone. An unnamed temporary would restore it at once.
    const ZoneWithClockChanges zone;
    const QString scratch = path(QStringLiteral("scratch/p.jpg"));
    writeJpeg(scratch, solidImage(QSize(16, 16), Qt::red), 72);
    QFile picture(scratch);
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    const QByteArray soi("\xFF\xD8", 2);
    const QByteArray rest = picture.readAll().mid(2);
    // Given as an instant so that it does not depend on the zone: 13 September 2020, 12:28:43 UTC,
    // or 14:28:43 in this one.
    const QDateTime modified = QDateTime::fromSecsSinceEpoch(1'600'000'123);

    struct Case {
        const char* name;
        const char* exif; // nullptr: no Exif block
        // Set for a local time that occurs twice, for which either instant is accepted.
        bool repeated = false;
    };
    const Case cases[] = {
        { "winter, far from a change", "2023:01:15 12:00:00" },
        { "summer, far from a change", "2023:07:09 14:05:06" },
        { "an hour before the spring change", "2023:03:26 01:30:00" },
        { "in the hour the spring change skips", "2023:03:26 02:30:00" },
        { "an hour after the spring change", "2023:03:26 03:30:00" },
        { "a day after the spring change", "2023:03:27 02:30:00" },
        { "in the hour the autumn change repeats", "2023:10:29 02:30:00", true },
        { "just after the autumn change", "2023:10:29 03:00:00" },
        { "a day before the autumn change", "2023:10:28 02:30:00" },
        { "a week after the autumn change", "2023:11:05 02:30:00" },
        { "no Exif date: the file's time", nullptr },
    };
    QStringList names;
    for (const Case& c : cases) {
        const QString name = QStringLiteral("zone/%1.jpg").arg(names.size(), 2, 10, QLatin1Char('0'));
        writeBytes(path(name), c.exif ? soi + exifSegment(c.exif, 0) + rest : soi + rest);
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
        names.append(QString::fromLatin1(c.name));
    }

    // Runs the same files through both ways of getting dates; the results must not differ from the
    // expected ones in either.
    for (const bool listedWithDates : { true, false }) {
        CIntakery cache;
        ASSERT_EQ(cache.ListFolder(folderUrlOf(path(QStringLiteral("zone"))), CIntakery::kScopeFolder,
                      listedWithDates, std::numeric_limits<std::int32_t>::max(), {}),
            qsizetype(std::size(cases)));
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const std::string what = names[qsizetype(i)].toStdString() + (listedWithDates ? ", listed" : ", asked");
            QDateTime expected;
            if (cases[i].exif) {
                const QDateTime shot = QDateTime::fromString(QString::fromLatin1(cases[i].exif),
                    QStringLiteral("yyyy:MM:dd HH:mm:ss"));
                // Rebuilt from date and time so that QDateTime itself decides about the hour the
                // spring change skips. If it calls 02:30 invalid, the file's time is expected
                // instead.
                expected = QDateTime(shot.date(), shot.time());
            }
            if (!expected.isValid())
                expected = modified;
            const DateTimeRec want = dateTimeRecFromDateTime(expected);
            DateTimeRec date;
            std::optional<qint64> seconds;
            // The seconds are asked for before the date, so they must be right without an earlier
            // call for the date of the same entry.
            ASSERT_EQ(cache.GetFileSecondsAt(std::int32_t(i) + 1, &seconds), kNoErr) << what;
            ASSERT_EQ(cache.GetFileDateAt(std::int32_t(i) + 1, &date), kNoErr) << what;
            EXPECT_EQ((std::array<int, 7>{date.year, date.month, date.day, date.hour, date.minute, date.second,
                          date.dayOfWeek}),
                (std::array<int, 7>{want.year, want.month, want.day, want.hour, want.minute, want.second,
                    want.dayOfWeek}))
                << what;
            // An ASSERT, because the value is dereferenced right below.
            ASSERT_TRUE(seconds.has_value()) << what;
            const QDateTime named = QDateTime::fromSecsSinceEpoch(*seconds);
            EXPECT_EQ(named.date(), QDate(date.year, date.month, date.day)) << what;
            EXPECT_EQ(named.time(), QTime(date.hour, date.minute, date.second)) << what;
            if (cases[i].repeated) {
                // 02:30 on 29 October 2023 is 00:30 UTC in summer time, 1698539400, and 01:30 UTC
                // in winter time, one hour or 3600 seconds later.
                EXPECT_TRUE(*seconds == 1'698'539'400 || *seconds == 1'698'543'000) << what << ": " << *seconds;
            } else {
                EXPECT_EQ(*seconds, dateTimeFromDateTimeRec(date).toSecsSinceEpoch()) << what;
            }
        }
    }
}

} // namespace
