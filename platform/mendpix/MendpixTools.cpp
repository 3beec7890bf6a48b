/*
 * Builds the four pages of controls, the sliders from a table of ranges, and keeps them in step
 * with one recipe, `shown`. A user's move goes from the widget's signal to sliderMoved() or a
 * small lambda, which writes the field in `shown`, and on to report(), which calls `changed`.
 * show() goes the other way, from a recipe to the widgets, with `showing` set so that the same
 * signals report nothing. The placing buttons stay outside the recipe: setPlacing() holds their
 * single choice and passes it on through `placingChanged`.
 */
#include "MendpixTools.h"

#include "LocalizedString.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

// A recipe field set with a slider, in the engine's range; a field whose 0
// leaves the tool off shows "Off" there.
struct MendpixSliderTool {
    // Serves twice: looked up for the row's label and, as it stands, as the slider's object name.
    const char* key;
    // Lets one loop read and write different fields; sliderMoved() also compares it to recognise
    // the three levels.
    std::int32_t MendpixRecipe::*field;
    int minimum;
    int maximum;
    // Concerns the text beside the slider alone; the recipe still gets a plain 0.
    bool offAtZero;
};

namespace {

using R = MendpixRecipe;
// The slider entries and their signal handlers keep pointers to these constants, so a tool must
// not be a local variable.
const MendpixSliderTool kBacklight { "IDS_MENDPIX_BACKLIGHT", &R::backlight, 0, 10, true };
const MendpixSliderTool kNoise { "IDS_MENDPIX_NOISE", &R::noiseReduction, 0, 10, true };
const MendpixSliderTool kAutoRedEye { "IDS_MENDPIX_AUTO_RED_EYE", &R::autoRedEye, 0, 3, true };
const MendpixSliderTool kSkin { "IDS_MENDPIX_SKIN", &R::skin, 0, 10, true };
const MendpixSliderTool kFaceSharpness { "IDS_MENDPIX_FACE_SHARPNESS", &R::faceSharpness, 0, 10, true };
const MendpixSliderTool kBrightness { "IDS_MENDPIX_BRIGHTNESS", &R::brightness, -100, 100, false };
const MendpixSliderTool kContrast { "IDS_MENDPIX_CONTRAST", &R::contrast, -100, 100, false };
// The three level ranges are staggered by one, so that black < mid < white can hold even at either
// end: 0, 1, 2 or 253, 254, 255.
const MendpixSliderTool kBlack { "IDS_MENDPIX_BLACK_POINT", &R::black, 0, 253, false };
const MendpixSliderTool kMid { "IDS_MENDPIX_MID_POINT", &R::mid, 1, 254, false };
const MendpixSliderTool kWhite { "IDS_MENDPIX_WHITE_POINT", &R::white, 2, 255, false };
const MendpixSliderTool kSharpness { "IDS_MENDPIX_SHARPNESS", &R::sharpness, 0, 10, true };
const MendpixSliderTool kShadeOff { "IDS_MENDPIX_SHADE_OFF", &R::shadeOff, 0, 10, true };
const MendpixSliderTool kPaper { "IDS_MENDPIX_PAPER", &R::paper, 0, 10, true };
const MendpixSliderTool kCyan { "IDS_MENDPIX_CYAN", &R::cyan, -300, 300, false };
const MendpixSliderTool kMagenta { "IDS_MENDPIX_MAGENTA", &R::magenta, -300, 300, false };
const MendpixSliderTool kYellow { "IDS_MENDPIX_YELLOW", &R::yellow, -300, 300, false };
const MendpixSliderTool kDensity { "IDS_MENDPIX_DENSITY", &R::density, -300, 300, false };
const MendpixSliderTool kMiniature { "IDS_MENDPIX_MINIATURE", &R::miniature, 0, 3, true };
const MendpixSliderTool kBackgroundBlur { "IDS_MENDPIX_BACKGROUND_BLUR", &R::backgroundBlur, 0, 10, true };
const MendpixSliderTool kSoftFocus { "IDS_MENDPIX_SOFT_FOCUS", &R::softFocus, 0, 10, true };
const MendpixSliderTool kPinhole { "IDS_MENDPIX_PINHOLE", &R::pinhole, 0, 10, true };
const MendpixSliderTool kFishEye { "IDS_MENDPIX_FISH_EYE", &R::fishEye, 0, 3, true };

// A 0 reads "Off" for skin but "0" for brightness, where it is one value among others.
QString valueText(const MendpixSliderTool& tool, int value)
{
    if (tool.offAtZero && value == 0)
        return LocalizedString(QStringLiteral("IDS_MENDPIX_OFF"));
    return QString::number(value);
}

// The scroll area takes ownership of the page; being resizable, it lets the form use the full
// width.
QWidget* scrolled(QWidget* page)
{
    auto* area = new QScrollArea;
    area->setWidget(page);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    return area;
}

QSlider* plainSlider(int minimum, int maximum)
{
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setRange(minimum, maximum);
    // A tenth of the range: 60 for -300..300. For 0..3 the division gives 0, which is raised to 1
    // so that a page step still moves the slider.
    slider->setPageStep(std::max(1, (maximum - minimum) / 10));
    return slider;
}

} // namespace

MendpixTools::MendpixTools(QWidget* parent)
    : QTabWidget(parent)
{
    // Made before the pages, because placingButton() adds to it while they are built.
    placingButtons = new QButtonGroup(this);
    // An exclusive group would not let the user release the pressed button; setPlacing() keeps to
    // one choice instead.
    placingButtons->setExclusive(false);
    // The tabs are added in the order of the Page enum, which the window compares with
    // currentIndex().
    addTab(scrolled(automaticPage()), LocalizedString(QStringLiteral("IDS_MENDPIX_PAGE_AUTOMATIC")));
    addTab(scrolled(retouchPage()), LocalizedString(QStringLiteral("IDS_MENDPIX_PAGE_RETOUCH")));
    addTab(scrolled(adjustPage()), LocalizedString(QStringLiteral("IDS_MENDPIX_PAGE_ADJUST")));
    addTab(scrolled(effectsPage()), LocalizedString(QStringLiteral("IDS_MENDPIX_PAGE_EFFECTS")));
    // Comes last, because it sets controls on all four pages.
    show(MendpixRecipe {});
}

QWidget* MendpixTools::automaticPage()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    auto* fix = new QCheckBox(LocalizedString(QStringLiteral("IDS_MENDPIX_AUTO_FIX")));
    autoFix = fix;
    fix->setObjectName(QStringLiteral("IDS_MENDPIX_AUTO_FIX"));
    form->addRow(fix);
    scene = new QComboBox;
    scene->setObjectName(QStringLiteral("IDS_MENDPIX_SCENE"));
    // The engine's scenes: -1 as sensed, then 0..3.
    for (const char* key : { "IDS_MENDPIX_SCENE_SENSED", "IDS_MENDPIX_SCENE_STANDARD", "IDS_MENDPIX_SCENE_LANDSCAPE",
             "IDS_MENDPIX_SCENE_PORTRAIT", "IDS_MENDPIX_SCENE_NIGHT" })
        scene->addItem(LocalizedString(QLatin1String(key)));
    form->addRow(LocalizedString(QStringLiteral("IDS_MENDPIX_SCENE")), scene);
    auto* lift = new QCheckBox(LocalizedString(QStringLiteral("IDS_MENDPIX_DYNAMIC_RANGE")));
    dynamicRange = lift;
    lift->setObjectName(QStringLiteral("IDS_MENDPIX_DYNAMIC_RANGE"));
    form->addRow(lift);
    addSliders(form, { &kBacklight, &kNoise });

    connect(fix, &QCheckBox::toggled, this, [this](bool on) {
        shown.autoFix = on;
        report(true);
    });
    connect(lift, &QCheckBox::toggled, this, [this](bool on) {
        shown.dynamicRange = on;
        report(true);
    });
    // Connected after the items are in: the first addItem() selects row 0, which would already
    // count as a change.
    connect(scene, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Row 0 gives -1 and row 4 gives 3; show() adds the 1 back.
        shown.autoFixScene = index - 1;
        report(true);
    });
    return page;
}

QWidget* MendpixTools::retouchPage()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    addSliders(form, { &kAutoRedEye });
    // The engine's strongest level clears a red pupil; 1 and 2 leave some colour.
    eyeLevelSlider = labelledSlider(form, "IDS_MENDPIX_EYE_LEVEL", 1, 3, 3);
    form->addRow(placingButton("IDS_MENDPIX_MARK_EYES", Placing::Eyes));
    addSliders(form, { &kSkin, &kFaceSharpness });
    // Like the eye level, this is no recipe field: it is read when a spot is brushed, and show()
    // leaves it where the user put it.
    brushSlider = labelledSlider(form, "IDS_MENDPIX_BRUSH_SIZE", 2, 40, 8);
    form->addRow(placingButton("IDS_MENDPIX_BRUSH_DUST", Placing::Dust));
    // A new size takes effect on the brush in hand.
    connect(brushSlider, &QSlider::valueChanged, this, [this] {
        // Called directly, because setPlacing() returns early when the mode stays the same; the
        // window's handler then reads the new radius.
        if (placingNow == Placing::Dust && placingChanged)
            placingChanged(placingNow);
    });
    return page;
}

QWidget* MendpixTools::adjustPage()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    addSliders(form, { &kBrightness, &kContrast, &kBlack, &kMid, &kWhite, &kSharpness, &kShadeOff, &kPaper, &kCyan,
                         &kMagenta, &kYellow, &kDensity });
    method = new QComboBox;
    method->setObjectName(QStringLiteral("IDS_MENDPIX_METHOD"));
    // The row number itself goes into colourMethod, so the order of the items carries meaning.
    method->addItem(LocalizedString(QStringLiteral("IDS_MENDPIX_METHOD_LINEAR")));
    method->addItem(LocalizedString(QStringLiteral("IDS_MENDPIX_METHOD_POWER")));
    form->addRow(LocalizedString(QStringLiteral("IDS_MENDPIX_METHOD")), method);
    tone = new QComboBox;
    tone->setObjectName(QStringLiteral("IDS_MENDPIX_TONE"));
    for (const char* key : { "IDS_MENDPIX_TONE_COLOUR", "IDS_MENDPIX_TONE_MONO", "IDS_MENDPIX_TONE_SEPIA" })
        tone->addItem(LocalizedString(QLatin1String(key)));
    form->addRow(LocalizedString(QStringLiteral("IDS_MENDPIX_TONE")), tone);
    connect(method, &QComboBox::currentIndexChanged, this, [this](int index) {
        shown.colourMethod = index;
        report(true);
    });
    connect(tone, &QComboBox::currentIndexChanged, this, [this](int index) {
        // A plain cast: the items must stay in the order of MendpixTone's values.
        shown.tone = MendpixTone(index);
        report(true);
    });
    return page;
}

// An effect with a place on the picture has its placing button right below its slider; soft focus
// and pinhole have none.
QWidget* MendpixTools::effectsPage()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    addSliders(form, { &kMiniature });
    form->addRow(placingButton("IDS_MENDPIX_PLACE_BAND", Placing::Band));
    addSliders(form, { &kBackgroundBlur });
    form->addRow(placingButton("IDS_MENDPIX_DRAW_SUBJECT", Placing::Subject));
    addSliders(form, { &kSoftFocus, &kPinhole, &kFishEye });
    form->addRow(placingButton("IDS_MENDPIX_SET_CENTRE", Placing::Centre));
    return page;
}

void MendpixTools::addSliders(QFormLayout* form, const std::vector<const MendpixSliderTool*>& tools)
{
    for (const MendpixSliderTool* tool : tools) {
        QSlider* slider = plainSlider(tool->minimum, tool->maximum);
        slider->setObjectName(QLatin1String(tool->key));
        auto* value = new QLabel;
        // Room for the longest number of any tool, so that the slider keeps its width while the
        // number changes.
        value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("-300")) + 4);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Set by hand, since valueChanged tells of changes alone and show() may find the slider
        // already at its value.
        value->setText(valueText(*tool, slider->value()));
        auto* row = new QHBoxLayout;
        row->addWidget(slider, 1);
        row->addWidget(value);
        form->addRow(LocalizedString(QLatin1String(tool->key)), row);
        // Captured by value below: a reference into `sliders` would dangle once the vector grows.
        const Slider entry { tool, slider };
        sliders.push_back(entry);
        connect(slider, &QSlider::valueChanged, this, [this, entry, value](int moved) {
            // The text goes first, because sliderMoved() may correct the value and come back here.
            // With mid at 128, black moved to 200 writes "200", then the nested call "127"; the
            // other way round, "200" would stay.
            value->setText(valueText(*entry.tool, moved));
            sliderMoved(entry, moved);
        });
        // A drag's moves are reported as not final, so letting go sends the recipe once more as
        // final.
        connect(slider, &QSlider::sliderReleased, this, [this, slider] { report(true, slider); });
    }
}

QAbstractButton* MendpixTools::placingButton(const char* key, Placing placing)
{
    auto* button = new QPushButton(LocalizedString(QLatin1String(key)));
    button->setCheckable(true);
    // Lets setPlacing() find the button of a mode without a table of its own.
    button->setProperty("placing", int(placing));
    placingButtons->addButton(button);
    connect(button, &QPushButton::toggled, this, [this, placing](bool on) {
        // A button released by the user ends placing, but only while its own mode is the current
        // one.
        if (on)
            setPlacing(placing);
        else if (placingNow == placing)
            setPlacing(Placing::None);
    });
    return button;
}

void MendpixTools::setPlacing(Placing placing)
{
    // Also ends the round trip when the call came from the button's own toggled signal.
    if (placing == placingNow)
        return;
    placingNow = placing;
    for (QAbstractButton* button : placingButtons->buttons()) {
        // Blocked so that a state set here does not come back as a user's click.
        const QSignalBlocker blocker(button);
        // None matches no button, so it releases them all.
        button->setChecked(button->property("placing").toInt() == int(placing));
    }
    if (placingChanged)
        placingChanged(placing);
}

int MendpixTools::eyeLevel() const
{
    return eyeLevelSlider->value();
}

int MendpixTools::brushRadius() const
{
    return brushSlider->value();
}

// Null for a field without a slider in the tables, such as miniatureRow or colourMethod.
QSlider* MendpixTools::sliderFor(std::int32_t MendpixRecipe::*field) const
{
    for (const Slider& entry : sliders) {
        if (entry.tool->field == field)
            return entry.slider;
    }
    return nullptr;
}

void MendpixTools::sliderMoved(const Slider& entry, int value)
{
    // show() sets black, mid and white one after another; limiting them here against a half-shown
    // set would change the recipe.
    if (showing)
        return;
    // The levels stay black < mid < white, as the engine requires.
    const auto& field = entry.tool->field;
    // Each level gives way to its neighbours and does not push them: with mid at 128, black stops
    // at 127.
    if (field == &R::black)
        value = std::min(value, shown.mid - 1);
    else if (field == &R::mid)
        value = std::clamp(value, shown.black + 1, shown.white - 1);
    else if (field == &R::white)
        value = std::max(value, shown.mid + 1);
    // setValue() emits valueChanged and so calls this method again with the corrected value; that
    // inner call stores and reports it, so the outer one must not.
    if (value != entry.slider->value()) {
        entry.slider->setValue(value);
        return;
    }
    shown.*field = value;
    // Keys, the wheel and clicks on the groove move the slider without holding it down, so each
    // such move is final at once.
    report(!entry.slider->isSliderDown(), entry.slider);
}

// Hands out a reference to `shown` itself; a receiver that calls show() must copy the recipe
// first.
void MendpixTools::report(bool final, const void* control)
{
    if (!showing && changed)
        changed(shown, final, control);
}

// Not entered in `sliders`, so its moves change no recipe and are not reported.
QSlider* MendpixTools::labelledSlider(QFormLayout* form, const char* key, int minimum, int maximum, int value)
{
    QSlider* slider = plainSlider(minimum, maximum);
    slider->setValue(value);
    auto* label = new QLabel(QString::number(value));
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("-300")) + 4);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* row = new QHBoxLayout;
    row->addWidget(slider, 1);
    row->addWidget(label);
    form->addRow(LocalizedString(QLatin1String(key)), row);
    connect(slider, &QSlider::valueChanged, label, [label](int moved) { label->setText(QString::number(moved)); });
    return slider;
}

// Hides QWidget::show() for this class; visibility is set with setVisible().
void MendpixTools::show(const MendpixRecipe& recipe)
{
    showing = true;
    // Set before the widgets: the check box and combo box handlers run even now and write back the
    // value they are given.
    shown = recipe;
    for (const Slider& entry : sliders)
        entry.slider->setValue(recipe.*(entry.tool->field));
    autoFix->setChecked(recipe.autoFix);
    dynamicRange->setChecked(recipe.dynamicRange);
    // A scene outside -1..3 selects the nearest item instead of leaving the box without a choice.
    scene->setCurrentIndex(std::clamp(recipe.autoFixScene + 1, 0, scene->count() - 1));
    method->setCurrentIndex(std::clamp(recipe.colourMethod, 0, 1));
    tone->setCurrentIndex(int(recipe.tone));
    showing = false;
}
