/*
 * Measures how well pictures are filed by content: it writes the labelled set if needed,
 * classifies each picture, looks up the code it was filed under and prints the counts against the
 * truth. The truth file links the writing and reading halves, and its presence decides whether the
 * set is built at all. OpenCV's cascades look at the people and no-people photos as a second
 * opinion. The index is pointed at a temporary home before it is first used here, and released
 * before that home goes away.
 */
#include "SceneConfusion.h"

#include "MFPIndexManager.h"
#include "SceneSet.h"
#include "ShelfwrightWrapper.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <array>
#include <cstdio>
#include <map>
#include <vector>

namespace SceneConfusion {

namespace {

struct Picture {
    QString path;
    QString kind;
    int expected = 0;
};

// The table's columns, in printed order; -1 collects pictures that ended without a code. A code
// outside this list would still count in a row's total.
constexpr std::array<int, 8> kCodes = {1010000, 1090000, 2010000, 2020000, 2030000, 2040000, 2090000, -1};

// An unreadable file gives an empty list, which the caller treats as failure. Lines without
// exactly three tab-separated fields are skipped.
std::vector<Picture> readTruth(const QString& folder)
{
    std::vector<Picture> out;
    QFile file(folder + QStringLiteral("/truth.tsv"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    while (!file.atEnd()) {
        const QStringList fields = QString::fromUtf8(file.readLine()).trimmed().split(QLatin1Char('\t'));
        if (fields.size() == 3)
            out.push_back({folder + QLatin1Char('/') + fields[0], fields[1], fields[2].toInt()});
    }
    return out;
}

bool writeSet(const QString& folder)
{
    QStringList missing;
    const std::vector<SceneSet::Sample> set = SceneSet::build(&missing);
    for (const QString& file : std::as_const(missing))
        std::fprintf(stderr, "scene set: cannot read %s (./setup.sh deps)\n", qPrintable(file));
    // Every unreadable source has been named by now, so one run shows the whole list before giving
    // up.
    if (!missing.isEmpty())
        return false;
    QByteArray truth;
    for (const SceneSet::Sample& sample : set) {
        const QString path = SceneSet::write(sample, folder);
        if (path.isEmpty())
            return false;
        // Only the file name is stored, and reading puts the folder in front again, so the set can
        // be moved as a whole.
        truth += QStringLiteral("%1\t%2\t%3\n")
                     .arg(path.section(QLatin1Char('/'), -1), QString::fromLatin1(SceneSet::kindName(sample.kind)))
                     .arg(SceneSet::expectedCode(sample.kind))
                     .toUtf8();
    }
    // Written last, so that a set whose pictures could not all be saved has no truth file and is
    // built again next time.
    QFile file(folder + QStringLiteral("/truth.tsv"));
    return file.open(QIODevice::WriteOnly) && file.write(truth) == truth.size();
}

// OpenCV's answer to "does this photo show people": the picture in grey
// with its short side at most 416, as the scene detection's detector
// sees it, searched upright by the frontal and the profile cascade and by
// the profile cascade mirrored.
struct FacePeer {
    cv::CascadeClassifier frontal {"/usr/share/opencv4/lbpcascades/lbpcascade_frontalface_improved.xml"};
    cv::CascadeClassifier profile {"/usr/share/opencv4/lbpcascades/lbpcascade_profileface.xml"};

    bool findsPeople(const QString& path)
    {
        const QImage image = QImage(path).convertToFormat(QImage::Format_Grayscale8);
        if (image.isNull())
            return false;
        // The matrix borrows the image's pixels without copying, so `image` must outlive it.
        // QImage pads its rows, hence the explicit bytes per line.
        const cv::Mat grey(image.height(), image.width(), CV_8UC1, const_cast<uchar*>(image.constBits()),
            std::size_t(image.bytesPerLine()));
        cv::Mat small = grey;
        // A 4000 x 3000 photo gets 416 / 3000, about 0.139, and becomes 555 x 416. Smaller
        // pictures are searched as they are, never enlarged.
        const double scale = 416.0 / std::min(image.width(), image.height());
        if (scale < 1.0)
            cv::resize(grey, small, cv::Size(), scale, scale, cv::INTER_AREA);
        std::vector<cv::Rect> found;
        frontal.detectMultiScale(small, found, 1.1, 3, 0, {20, 20});
        if (!found.empty())
            return true;
        profile.detectMultiScale(small, found, 1.1, 3, 0, {20, 20});
        if (!found.empty())
            return true;
        // The profile cascade looks for faces turned one way; flipping left to right lets it find
        // the others.
        cv::Mat mirrored;
        cv::flip(small, mirrored, 1);
        profile.detectMultiScale(mirrored, found, 1.1, 3, 0, {20, 20});
        return !found.empty();
    }
};

} // namespace

bool run(const QString& folder)
{
    // The set is only written when its truth file is absent, so deleting that file forces a new
    // one.
    if (!QFile::exists(folder + QStringLiteral("/truth.tsv")) && !writeSet(folder)) {
        std::fprintf(stderr, "scene set: cannot write the set into %s\n", qPrintable(folder));
        return false;
    }
    const std::vector<Picture> pictures = readTruth(folder);
    if (pictures.empty())
        return false;
    // The index of a home of its own: nothing of the user's is filed.
    QTemporaryDir home;
    // Set ahead of the first request for the index below, so that paths taken from these variables
    // lead into the temporary home.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path() + QStringLiteral("/cache")));
    ShelfwrightWrapper& index = ShelfwrightWrapper::sharedShelfwrightWrapper();
    FacePeer peer;

    std::map<QString, std::map<int, int>> table;
    std::map<QString, int> totals;
    std::map<QString, int> right;
    std::map<QString, int> peerPeople;
    std::vector<QString> misses;
    for (const Picture& picture : pictures) {
        const std::int32_t status = MFPIndexManager::sharedMFPIndexManager().autoClassificationForPath(picture.path);
        IndexCode code = -1;
        // The lookup is skipped when classifying failed. The reset also covers a lookup that fails
        // after having touched `code`, so each failure counts under -1.
        if (status != 0 || index.easySearchImage(picture.path, &code) != kIndexNoErr)
            code = -1;
        ++table[picture.kind][code];
        ++totals[picture.kind];
        if (code == picture.expected)
            ++right[picture.kind];
        else
            misses.push_back(QStringLiteral("%1 (%2): filed %3%4")
                                 .arg(picture.path.section(QLatin1Char('/'), -1), picture.kind)
                                 .arg(code)
                                 .arg(status != 0 ? QStringLiteral(", status %1").arg(status) : QString()));
        // The peer only answers whether people are shown, so it runs just on photos whose true
        // code is one of these two.
        if (picture.expected == 1010000 || picture.expected == 1090000)
            peerPeople[picture.kind] += peer.findsPeople(picture.path) ? 1 : 0;
    }

    std::printf("\nConfusion table of the set (%zu pictures in %s) through autoClassificationForPath:\n",
        pictures.size(), qPrintable(folder));
    std::printf("%-22s", "true kind \\ filed");
    for (int code : kCodes)
        std::printf(" %8d", code);
    std::printf("   right\n");
    int allRight = 0;
    int all = 0;
    for (const auto& [kind, row] : table) {
        std::printf("%-22s", qPrintable(kind));
        for (int code : kCodes) {
            // A code this kind never received has no entry in the row and prints as 0.
            const auto found = row.find(code);
            std::printf(" %8d", found == row.end() ? 0 : found->second);
        }
        // The total is at least 1, since a kind enters `table` and `totals` together. 45 right of
        // 50 prints 90.0 %.
        std::printf("   %d of %d (%.1f %%)\n", right[kind], totals[kind], 100.0 * right[kind] / totals[kind]);
        allRight += right[kind];
        all += totals[kind];
    }
    std::printf("%-22s %d of %d right (%.1f %%)\n", "in all", allRight, all, 100.0 * allRight / std::max(1, all));
    for (const QString& kind : {QStringLiteral("photo with people"), QStringLiteral("photo without people")}) {
        // Indexing adds an empty entry for a kind the set lacks, which then prints zeros; the rows
        // above are already out by now.
        const int withPeople = table[kind][1010000];
        std::printf("%s: filed with people %d of %d; OpenCV's LBP frontal (improved) and profile cascades find people "
                    "in %d of %d\n",
            qPrintable(kind), withPeople, totals[kind], peerPeople[kind], totals[kind]);
    }
    std::printf("misses:\n");
    for (const QString& miss : misses)
        std::printf("  %s\n", qPrintable(miss));
    // Released while its files still exist: `home` deletes the temporary folder when this function
    // returns.
    index.releaseShelfwright();
    return true;
}

} // namespace SceneConfusion
