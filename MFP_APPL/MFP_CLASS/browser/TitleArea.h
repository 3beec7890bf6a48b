#pragma once

// The browser's title bar: the guide text the source panels set for the
// current step, the help and settings buttons, and a background whose
// colour follows the media mode. Main thread only.

#include <QColor>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

class TitleArea : public QWidget {
    Q_OBJECT
public:
    explicit TitleArea(QWidget* parent = nullptr);
    ~TitleArea() override;

    // The title bar of the browser window; nullptr before it is made.
    static TitleArea* sharedTitleArea();

    // Background colour of a media mode (0 none, 1-3 scanning, 4 computer).
    static QColor backgroundColor(std::int32_t mediaMode);

    void setupButtons();
    // The same text again leaves the field alone; a null text clears it.
    void setGuideText(const QString& text);
    QString guideText() const;
    QPushButton* helpButton() const { return mHelp; }
    QPushButton* settingButton() const { return mSetting; }

signals:
    // The help button: the manual at the screen in front.
    void guidanceRequested();
    // The setting button: the preferences dialog.
    void preferencesRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QLabel> mGuideText;
    QPointer<QPushButton> mHelp;
    QPointer<QPushButton> mSetting;
};
