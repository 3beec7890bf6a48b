#pragma once

// One guidance view of the document scan panel: a picture of the scanner,
// three numbered steps (a label and a message each, the third with a small
// picture) and a closing note. The panel fills it by message keys; an empty
// key leaves its line blank, an empty closing note is not shown. Main thread only.

#include "mfpGuidanceView.h"

#include "BookScanRules.h"

class QLabel;

class mfpBookGuidanceView : public mfpGuidanceView {
    Q_OBJECT

public:
    explicit mfpBookGuidanceView(QWidget* parent = nullptr);

    void setGuidance(const BookScanRules::Guidance& guidance);

    // The shown texts, localised: messages 0-3, labels 0-2.
    QString messageText(int line) const;
    QString labelText(int line) const;
    bool thirdLineShown() const;
    bool fourthLineShown() const;
    QString imageName() const { return mImageName; }
    // The picture of the scanner is drawn (its image was found).
    bool pictureShown() const;

private:
    QLabel* mImage = nullptr;
    QLabel* mMessages[4] {};
    QLabel* mLabels[3] {};
    QLabel* mImage3 = nullptr;
    QString mImageName;
};
