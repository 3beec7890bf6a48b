#pragma once

// The sheet that asks for the custom zoom of a one-click copy or print, in
// percent. OK takes only 25 to 400: a value outside is set to the nearest
// end, the user is told, and the sheet stays open. Main thread only.

#include <QDialog>

#include <cstdint>

class QLineEdit;
class QPushButton;

inline constexpr int kMinCustomZoom = 25;
inline constexpr int kMaxCustomZoom = 400;

// A typed percent brought into the accepted range; `corrected` when it was
// outside it.
struct CustomZoomValue {
    int percent;
    bool corrected;
};
CustomZoomValue customZoomInRange(std::int64_t percent);

class CustomZoomController final : public QDialog {
public:
    explicit CustomZoomController(QWidget* parent = nullptr);
    ~CustomZoomController() override;

    // Shows `percent`, runs the sheet over `window` and answers the accepted
    // percent, or 0 when cancelled.
    int startDlog(QWidget* window, std::int64_t percent);

    void ok();
    void cancel();
    void reject() override { cancel(); }

    QLineEdit* field() const { return oZoomField; }

private:
    QLineEdit* oZoomField = nullptr;
    QPushButton* oOkButton = nullptr;
    QPushButton* oCancelButton = nullptr;
};
