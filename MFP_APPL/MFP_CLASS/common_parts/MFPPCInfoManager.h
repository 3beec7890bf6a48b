#pragma once

// Usage counters: how often the user reached each named feature. The counts
// live in one property list per user, $XDG_CACHE_HOME/Tessaro/<identifier>.plist,
// an array of {"ALMID": name, "ALMCount": count}. Every count re-reads the
// file under an flock and replaces it atomically (mode 0600), so a normal
// and a push-scan instance counting at the same time lose nothing. At quit
// the counts are handed as one line of text to the SurveySink.
//
// Main thread only. Other parts call only the class-level methods.

#include <QString>
#include <QVariantList>

#include <cstdint>
#include <memory>

class MFPPCInfoManager {
public:
    static constexpr qint64 kMaxCount = 65535;

    static MFPPCInfoManager& sharedMFPPCInfoManager();
    static void setSharedForTest(std::unique_ptr<MFPPCInfoManager> manager);

    // Counts `name` up by `count` through the shared manager.
    static void cuntUPPCInfo(const QString& name, std::int32_t count);
    // While stopped, counting is ignored: wrap changes the application makes
    // to its own controls in true and false so they do not count as uses.
    static void setCountStop_class(bool stop);
    // Counting stopped for the life of the object: the program, not the
    // user, sorts and zooms meanwhile.
    class CountingPaused {
    public:
        CountingPaused() { setCountStop_class(true); }
        ~CountingPaused() { setCountStop_class(false); }
        CountingPaused(const CountingPaused&) = delete;
        CountingPaused& operator=(const CountingPaused&) = delete;
    };
    // Hands the counts to the survey sink (once, at quit); gives its result.
    static int endPCInfoProcess();

    // Loads the file; without one, starts from the "FirstTime" and "Version" entries.
    MFPPCInfoManager();

    QString countPath() const;
    void loadCountFile();
    bool writeCountFile();
    void cuntUpPCInfo(const QString& name, std::int32_t count);
    // The usage text: one line, the entries in file order.
    QString creatXMLString(const QString& name);
    int creatALMFile();
    void setCountStop(bool stop) { mIsStop = stop; }

    const QVariantList& pcInfoList() const { return mPCInfoList; }

private:
    QVariantList mPCInfoList;
    bool mIsStop = false;
};
