#pragma once

#include <cstdint>

// The five flag words of a run: which sensing steps, parameter preparations
// and correction stages a set of jobs needs. Kinds outside the table (0..27)
// have no row: they set, clear and match nothing.
class CIBProcessFlag {
public:
    enum JobFlag_t : int {
        kSensing = 0,
        kMakeParam = 1,
        kCorrect = 2,
        kAdjustLate = 3,
        kAdjustFast = 4,
    };
    static constexpr int kWords = 5;
    static constexpr int kKinds = 28;
    static const std::int32_t JobFlgTable[kKinds][kWords];

    static bool isTableKind(int kind) { return kind >= 0 && kind < kKinds; }

    int getFlg(JobFlag_t word) const { return words[word]; }
    void setFlg(JobFlag_t word, int value) { words[word] = value; }
    void clearFlg();

    void setUpFlg(int kind);
    void setUpFlg(int kind, JobFlag_t word);
    void setDownFlg(int kind);
    void setDownFlg(int kind, JobFlag_t word);
    bool isSetUpFlg(int kind, JobFlag_t word) const;
    int andFlg(JobFlag_t word, int value) const { return value & words[word]; }
    int orFlg(JobFlag_t word, int value) const { return value | words[word]; }

    CIBProcessFlag operator&(const CIBProcessFlag& other) const;
    CIBProcessFlag operator|(const CIBProcessFlag& other) const;
    CIBProcessFlag& operator&=(const CIBProcessFlag& other);
    CIBProcessFlag& operator|=(const CIBProcessFlag& other);

private:
    std::int32_t words[kWords] = {};
};
