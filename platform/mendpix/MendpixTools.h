#pragma once

// The image-fix window's correction controls, in four pages (automatic fix,
// retouching, adjustments, effects), with the engine's levels and choices.
// They edit a recipe: every move of a control reports it, marked final when
// the user has let go. The buttons that place something on the picture
// (eyes, dust, the miniature's band, the blur's subject, the fish-eye's
// centre) choose what a click or drag on the preview does. Main thread only.

#include "MendpixCorrections.h"

#include <QTabWidget>

#include <functional>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QSlider;
struct MendpixSliderTool;

class MendpixTools : public QTabWidget {
public:
    enum class Placing { None, Eyes, Dust, Band, Subject, Centre };
    enum Page { AutomaticPage, RetouchPage, AdjustPage, EffectsPage };

    explicit MendpixTools(QWidget* parent = nullptr);

    // Shows `recipe`; nothing is reported.
    void show(const MendpixRecipe& recipe);
    const MendpixRecipe& recipe() const { return shown; }

    Placing placing() const { return placingNow; }
    void setPlacing(Placing placing);
    // The level of eyes marked by hand (1..3).
    int eyeLevel() const;
    // The dust brush's radius, in pixels of the picture as previewed.
    int brushRadius() const;

    // The control of a recipe field, for tests: a slider or a combo box.
    QSlider* sliderFor(std::int32_t MendpixRecipe::*field) const;

    // `control` names the slider that moved (null for the other controls):
    // the window makes one step of a slider's consecutive moves.
    std::function<void(const MendpixRecipe& recipe, bool final, const void* control)> changed;
    std::function<void(Placing placing)> placingChanged;

private:
    struct Slider {
        const MendpixSliderTool* tool;
        QSlider* slider;
    };

    QWidget* automaticPage();
    QWidget* retouchPage();
    QWidget* adjustPage();
    QWidget* effectsPage();
    void addSliders(class QFormLayout* form, const std::vector<const MendpixSliderTool*>& tools);
    QAbstractButton* placingButton(const char* key, Placing placing);
    void sliderMoved(const Slider& entry, int value);
    void report(bool final, const void* control = nullptr);
    QSlider* labelledSlider(class QFormLayout* form, const char* key, int minimum, int maximum, int value);

    MendpixRecipe shown;
    Placing placingNow = Placing::None;
    bool showing = false;
    std::vector<Slider> sliders;
    QButtonGroup* placingButtons = nullptr;
    QComboBox* scene = nullptr;
    QComboBox* method = nullptr;
    QComboBox* tone = nullptr;
    QAbstractButton* autoFix = nullptr;
    QAbstractButton* dynamicRange = nullptr;
    QSlider* eyeLevelSlider = nullptr;
    QSlider* brushSlider = nullptr;
};
