// Windows kept in a shared place between uses go in the teardown, while the
// application object still runs. Kept in function statics they were
// destroyed with the process instead, after the application object and Qt's
// own globals: a shown one then read the gone application object.

#include "MFPAutoSaveCaution.h"
#include "MFPPDFSaveControl.h"
#include "SFSTipsDialog.h"
#include "ScanInfoPanelController.h"

#include "TempHome.h"
#include "Teardown.h"

#include <QPointer>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

namespace {

class SharedWindowsTeardown : public TempHome { };

TEST_F(SharedWindowsTeardown, AShownSharedWindowGoesInTheTeardown)
{
    struct Case {
        const char* name;
        std::function<QWidget*()> make;
    };
    const Case cases[] = {
        {"auto-save caution", [] { return &MFPAutoSaveCaution::sharedController(); }},
        {"page editor's save dialog", [] { return &MFPPDFSaveControl::sharedPDFSaveControl(); }},
        {"scanner-button tips", [] { return &SFSTipsDialog::getCurrentControl(); }},
        {"scan information panel", [] { return &ScanInfoPanelController::getCurrentObject(); }},
    };
    for (const Case& c : cases) {
        QPointer<QWidget> window = c.make();
        window->show();
        Teardown::run();
        EXPECT_TRUE(window.isNull()) << c.name;
        // Asked for again, it is made again and goes again.
        window = c.make();
        Teardown::run();
        EXPECT_TRUE(window.isNull()) << c.name << " made again";
    }
}

} // namespace
