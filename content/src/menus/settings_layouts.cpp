/*
 * Puts together the settings menu, the device test, the in-game options panel and the debug tools,
 * and ties their buttons to the components that act on them. The menus' navigation buttons carry
 * action strings in a QuibButton, while the options panel binds its presses straight to methods of
 * SettingsGameplay. Some later steps need earlier results: hangDebugPresses searches for the
 * DebugMenu that buildDebugTools adds, and wireCityQualityMaterials fills components made by
 * buildDetectMenu and buildOptionsPanel. That last function also applies the stored graphics
 * preset.
 */
#include "content/src/menus/settings_layouts.h"

#include <cmath>
#include <string>
#include <vector>

#include "content/src/widget_builders.h"
#include "core/debug_logger.h"
#include "core/debug_tools.h"
#include "core/gameplay_settings.h"
#include "core/modal_panel.h"
#include "core/quality_presets.h"
#include "core/rooter.h"
#include "engine/core/log.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_box_collider.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_panel.h"
#include "engine/ui/ui_progress_bar.h"
#include "engine/ui/ui_texture.h"
#include "menus/quib_button.h"
#include "menus/quib_detect.h"
#include "menus/quib_settings.h"

using engine::Color;
using engine::GameObject;
using widgets::label;
using widgets::node;
using widgets::rect;

namespace {

// Over the HUD; over the other menus; the testers' panel over every screen
// but the dialogs.
constexpr int kOptionsDepth = PanelDepth::hudText + 5;
// Shared by the settings menu and the device test.
constexpr int kSettingsDepth = PanelDepth::menus + 5;
constexpr int kDebugDepth = PanelDepth::returnDialog - 2;

const Color kShade(0.0f, 0.0f, 0.0f, 0.65f);
const Color kBox(0.12f, 0.14f, 0.2f, 0.96f);
const Color kAction(0.25f, 0.45f, 0.8f, 1.0f);
const Color kDanger(0.7f, 0.25f, 0.25f, 1.0f);
const Color kTrack(0.2f, 0.2f, 0.2f, 1.0f);
const Color kFill(0.95f, 0.75f, 0.2f, 1.0f);

// Option buttons are white (yellow while chosen) with dark captions.
const char* const kDark = "[20242C]";

// A pressable rectangle with a caption.
GameObject* pressable(const std::string& name, GameObject* parent, Color color, const std::string& caption, float x,
                      float y, float w = 200, float h = 60) {
    // Depth 3, with the caption at 4, keeps the button above the boxes at 1 and the titles at 2
    // that the panels here use.
    engine::UITexture* back = rect(name, parent, color, w, h, x, y, 3);
    // The button goes on the rectangle's own object, which is also what is returned, so callers
    // can fetch the UIButton or the texture from it and add their own components beside them.
    back->gameObject()->addComponent<engine::UIButton>();
    label("caption", back->gameObject(), caption, 26, 0, 0, 4);
    return back->gameObject();
}

// The action is both the object's name and the string that a press sends, so changing it changes
// both.
GameObject* menuButton(const std::string& action, GameObject* parent, Color color, const std::string& caption, float x,
                       float y) {
    GameObject* b = pressable(action, parent, color, "[FFFFFF]" + caption + "[-]", x, y);
    b->addComponent<QuibButton>()->myString = action;
    return b;
}

// At 170 wide, options set 190 apart leave a gap of 20.
GameObject* option(const std::string& name, GameObject* parent, const std::string& caption, float x, float y) {
    return pressable(name, parent, Color::white, std::string(kDark) + caption + "[-]", x, y, 170, 56);
}

// An option button that colours itself each physics step: the press and
// hover feedback goes to its caption, so the two never fight over one colour.
GameObject* selfColouredOption(const std::string& name, GameObject* parent, const std::string& caption, float x,
                               float y) {
    GameObject* b = option(name, parent, caption, x, y);
    // Relies on pressable naming its label "caption"; the two names have to change together.
    b->getComponent<engine::UIButton>()->tweenTarget = b->transform()->find("caption")->gameObject();
    return b;
}

// A full-screen shade that also takes the presses meant for what lies below.
void clickGuard(GameObject* parent, GameObject* uiRoot) {
    // Depth 0 puts the shade beneath the menu's own widgets. The size is only a start, since the
    // anchors below stretch it to the root's four edges.
    engine::UITexture* guard = rect("clickguard", parent, kShade, 1280, 720, 0, 0, 0);
    guard->setAnchor(uiRoot, 0, 0, 0, 0);
    guard->gameObject()->addComponent<engine::UIBoxCollider>();
}

// The position of a caption is the value its button stands for, so reordering captions changes
// what a press selects.
struct OptionRow {
    const char* title;
    const char* captions[3];
};

}  // namespace

// --- settings menu -------------------------------------------------------------------------

GameObject* buildSettingsMenu(GameObject* menus, GameObject* uiRoot) {
    // Each option here carries a small component that holds the one value it sets, so the menu
    // needs no table of buttons. The finished menu is left inactive and recorded in Rooter, if the
    // root has one.
    GameObject* menu = widgets::panel("quib_settings", menus, kSettingsDepth);
    clickGuard(menu, uiRoot);
    GameObject* box = rect("box", menu, kBox, 860, 600, 0, 0, 1)->gameObject();
    label("title", box, "[FFFFFF]Settings[-]", 40, 0, 250, 2);

    label("controls_title", box, "[DFC960]Controls[-]", 28, -300, 150, 2);
    const struct {
        const char* name;
        const char* caption;
        bool tilt;
        float x;
    } schemes[] = {{"btn_tilt", "Tilt", true, -80}, {"btn_touch", "Touch", false, 120}};
    // Each button holds its own answer: true on Tilt, false on Touch.
    for (const auto& s : schemes)
        selfColouredOption(s.name, box, s.caption, s.x, 150)->addComponent<SetAccelerometer>()->setAccelerometer = s.tilt;

    const OptionRow steering{"Steering", {"Low", "Medium", "High"}};
    // Runs from High to Low while steering runs from Low to High: index 0 is the best graphics but
    // the lowest sensitivity. This order has to match the names set in registerQualityLevels.
    const OptionRow graphics{"Graphics", {"High", "Medium", "Low"}};
    label("steering_title", box, std::string("[DFC960]") + steering.title + "[-]", 28, -300, 50, 2);
    label("graphics_title", box, std::string("[DFC960]") + graphics.title + "[-]", 28, -300, -50, 2);
    for (int i = 0; i < 3; ++i) {
        // Gives -80, 110 and 300. The last button ends at 385, inside the box, whose half width is
        // 430.
        const float x = -80.0f + 190.0f * static_cast<float>(i);
        selfColouredOption("sens_" + std::to_string(i), box, steering.captions[i], x, 50)
            ->addComponent<SetSensitivity>()
            ->mySensitivity = i;
        selfColouredOption("quality_" + std::to_string(i), box, graphics.captions[i], x, -50)
            ->addComponent<SetQuality>()
            ->qualityLevel = i;
    }

    menuButton("btn_detect", box, kAction, "Test device", -150, -220);
    menuButton("btn_back", box, kAction, "Back", 150, -220);
    menu->addComponent<Quib_Settings>();
    menu->setActive(false);
    // Without a Rooter the menu is still built and returned; it is just not recorded there.
    if (Rooter* root = uiRoot->getComponent<Rooter>()) root->Settings_Prefab = menu;
    return menu;
}

// --- device test menu ------------------------------------------------------------------------

GameObject* buildDetectMenu(GameObject* menus, GameObject* uiRoot) {
    // Child order matters in this menu: the background has to stay the first child and the content
    // the last, so anything new belongs inside content.
    GameObject* menu = widgets::panel("quib_detect", menus, kSettingsDepth);
    // First child: the background, which fades once a result is known (and,
    // like every child but the last, goes with the first pop-down).
    engine::UITexture* background = rect("background", menu, Color(0.05f, 0.07f, 0.12f, 1.0f), 1280, 720, 0, 0, 0);
    background->setAnchor(uiRoot, 0, 0, 0, 0);
    background->gameObject()->addComponent<engine::UIBoxCollider>();

    // Last child: everything the menu reads and shows again.
    GameObject* content = node("content", menu);
    rect("box", content, kBox, 760, 480, 0, 0, 1);
    label("title", content, "[FFFFFF]Device test[-]", 40, 0, 190, 2);

    // Groups the timing text and the bar under one object, so that a single switch shows or hides
    // them together.
    GameObject* detecting = node("detecting", content);
    label("text", detecting, "[DFC960]Timing your device...[-]", 30, 0, 70, 2);
    GameObject* bar = node("bar", detecting);
    bar->transform()->setLocalPosition({0, 0, 0});
    auto* track = rect("track", bar, kTrack, 560, 26, 0, 0, 2);
    // Same size and place as the track but one depth higher, so a full bar covers the track
    // exactly.
    auto* fill = rect("fill", bar, kFill, 560, 26, 0, 0, 3);
    auto* slider = bar->addComponent<engine::UISlider>();
    slider->backgroundWidget = track;
    slider->foregroundWidget = fill;
    // Starts the bar empty, once both of its widgets are assigned.
    slider->setValue(0.0f);

    // Shares its space with the detecting group, down to the heading's height of 70, so the two
    // are readable only one at a time.
    GameObject* detected = node("detected", content);
    label("text", detected, "[FFFFFF]Recommended graphics:[-]", 30, 0, 70, 2);
    // All three results stand at the same spot and overlap if shown together; each is kept as its
    // own object so that one can be picked.
    auto result = [&](const char* name, const char* text) {
        return label(name, detected, text, 36, 0, 10, 2)->gameObject();
    };
    GameObject* hi = result("detected_high", "[7CFC7C]High[-]");
    GameObject* med = result("detected_medium", "[FFEB04]Medium[-]");
    GameObject* low = result("detected_low", "[FF8A5C]Low[-]");

    label("hint", content, "[B0B8C8]OK keeps it; Settings lets you choose.[-]", 22, 0, -80, 2);
    menuButton("btn_yes", content, kAction, "OK", -130, -170);
    // The caption and the action differ on purpose of layout: the button reading "Settings" sends
    // "btn_no", the one reading "OK" sends "btn_yes".
    menuButton("btn_no", content, kAction, "Settings", 130, -170);

    // Hands over the objects by handle, so their names are free to change without touching this
    // component.
    auto* detect = menu->addComponent<Quib_Detect>();
    detect->mySlider = slider;
    detect->detectingObject = detecting;
    detect->detectedObject = detected;
    detect->detectedHi = hi;
    detect->detectedMed = med;
    detect->detectedLow = low;
    detect->backgroundScrollyBit = background;
    menu->setActive(false);
    return menu;
}

// --- options panel ------------------------------------------------------------------------------

GameObject* buildOptionsPanel(GameObject* uiRoot) {
    // Hangs from the UI root and not from the menus' object, since it opens over the HUD during
    // play.
    GameObject* p = widgets::panel("OptionsGameplay_Panel", uiRoot, kOptionsDepth);
    // Off while it is put together: it colours its buttons each time it is shown.
    p->setActive(false);
    GameObject* box = rect("box", p, kBox, 820, 380, 0, -40, 1)->gameObject();
    // Stops presses on the gaps between buttons from reaching what lies behind the box. There is
    // no full-screen guard here, unlike in the settings menu.
    box->addComponent<engine::UIBoxCollider>();
    label("title", box, "[FFFFFF]Options[-]", 34, 0, 145, 2);
    auto* settings = p->addComponent<SettingsGameplay>();
    // Sits on the panel itself, where wireCityQualityMaterials later looks it up to fill in its
    // material list.
    settings->shaderUpdaterSettings = p->addComponent<ShaderUpdaterSettings>();

    // Binds a press to a SettingsGameplay method by its name and returns the button, so one line
    // can both wire and store it. The name is plain text: renaming the method means changing the
    // string too.
    auto bind = [&](GameObject* b, const char* method) {
        b->getComponent<engine::UIButton>()->onClick.emplace_back(settings, method);
        return b->getComponent<engine::UIButton>();
    };
    const OptionRow graphics{"Graphics", {"High", "Medium", "Low"}};
    const OptionRow steering{"Steering", {"Low", "Medium", "High"}};
    label("graphics_title", box, "[DFC960]Graphics[-]", 26, -300, 70, 2);
    label("controls_title", box, "[DFC960]Controls[-]", 26, -300, -10, 2);
    label("steering_title", box, "[DFC960]Steering[-]", 26, -300, -90, 2);
    // The graphics and steering buttons are named by the value they stand for.
    GameObject* graphRow = node("graphics", box);
    // A parent for each row lets both use the names "0" to "2" without a clash among siblings.
    GameObject* sensRow = node("steering", box);
    for (int i = 0; i < 3; ++i) {
        const float x = -80.0f + 190.0f * static_cast<float>(i);
        // Filled in the order of the values, so the index in graphBtn or sensBtn equals the number
        // in the button's name.
        settings->graphBtn.emplace_back(bind(option(std::to_string(i), graphRow, graphics.captions[i], x, 70), "OnPressGraphic"));
        settings->sensBtn.emplace_back(bind(option(std::to_string(i), sensRow, steering.captions[i], x, -90), "OnPressSens"));
    }
    settings->tiltBtn = bind(option("tilt", box, "Tilt", -80, -10), "OnPressAccelerometer");
    settings->touchBtn = bind(option("touch", box, "Touch", 110, -10), "OnPressTouch");
    // This is also how wireCityQualityMaterials reaches the panel; with no Rooter it finds no
    // options component to fill.
    if (Rooter* root = uiRoot->getComponent<Rooter>()) root->optionsGameplay_prefab = p;
    return p;
}

// --- debug tools -----------------------------------------------------------------------------------

GameObject* buildDebugTools(GameObject* uiRoot) {
    // The console: created off so its settings are in place before it wakes.
    GameObject* console = GameObject::create("DebugLogger");
    console->setActive(false);
    auto* logger = console->addComponent<DebugLogger>();
    // Has to come before the console is switched on below, as the component reads its settings
    // when it wakes.
    logger->Settings.StartHidden = true;
    console->addComponent<ClearSettings>();
    console->setActive(true);

    GameObject* p = widgets::panel("Debug_Panel", uiRoot, kDebugDepth);
    GameObject* box = rect("box", p, kBox, 700, 520, 0, 0, 1)->gameObject();
    box->addComponent<engine::UIBoxCollider>();
    label("title", box, "[FFFFFF]Debug[-]", 34, 0, 215, 2);
    p->addComponent<DebugHandler>();
    const struct {
        const char* action;
        const char* caption;
        float x, y;
    } actions[] = {
        {"clear_settings", "Clear settings", -150, 120},
        {"unlock_all", "Unlock all", 150, 120},
        {"add_distance", "+5 km", -150, 40},
        {"sub_distance", "-5 km", 150, 40},
    };
    // A press is aimed at the panel, where DebugHandler was added, and not left to QuibButton's
    // own choice of target.
    for (const auto& a : actions) {
        GameObject* b = pressable(a.action, box, kAction, std::string("[FFFFFF]") + a.caption + "[-]", a.x, a.y, 260, 60);
        auto* qb = b->addComponent<QuibButton>();
        qb->myString = a.action;
        qb->targetObject = p;
    }
    // Works through a component of its own and carries no action string, so it stays apart from
    // the four actions above.
    pressable("btn_wipe", box, kDanger, "[FFFFFF]Wipe and quit[-]", -150, -40, 260, 60)->addComponent<DebugClear>();
    GameObject* close = pressable("btn_close", box, kAction, "[FFFFFF]Close[-]", 150, -40, 260, 60);
    // Starts empty, with HUDFPS on the same object as the label it writes to.
    GameObject* fps = label("fps", box, "", 24, 0, -150, 2)->gameObject();
    fps->addComponent<HUDFPS>();
    p->setActive(false);

    // The presses are counted by the component that opens the panel; "Close" hides it again.
    auto* menu = console->addComponent<DebugMenu>();
    menu->debugGo = p;
    // Wired only now because the DebugMenu did not exist yet when the button was made.
    close->getComponent<engine::UIButton>()->onClick.emplace_back(menu, "HideDebug");
    return p;
}

// Turns the garage's title into a hidden way to the debug panel. Call it after buildDebugTools: if
// no DebugMenu is found, the title still becomes a button, but its presses go nowhere. A menu
// without a child named "title" is left alone.
void hangDebugPresses(GameObject* garageMenu) {
    engine::Transform* title = garageMenu->transform()->find("title");
    if (!title) return;
    auto* presses = title->gameObject()->addComponent<engine::UIButton>();
    if (auto* debug = engine::Object::findObjectOfType<DebugMenu>(true)) presses->onClick.emplace_back(debug, "PressDebug");
}

// The place and size given first are replaced by the anchors: the button ends up 230 wide and 50
// high, 26 in from the right edge and 406 below the top.
void addMinimapToggle(GameObject* hudPanel, GameObject* uiRoot) {
    GameObject* b = pressable("btn_minimap", hudPanel, kAction, "[FFFFFF]Map[-]", 0, 0, 230, 48);
    // Under the minimap camera's corner of the screen.
    b->getComponent<engine::UITexture>()->setAnchor(uiRoot, 1.0f, -256, 1.0f, -456, 1.0f, -26, 1.0f, -406);
    b->addComponent<QuibButton>()->myString = "global_minimap";
}

// Shows a button for the options panel in the HUD. Without a Rooter on the root it is still drawn,
// but a press has no target.
void addOptionsToggle(GameObject* hudPanel, GameObject* uiRoot) {
    GameObject* b = pressable("btn_hud_options", hudPanel, kAction, "[FFFFFF]Options[-]", 0, 0, 180, 64);
    // Gives 180 by 64 in the top-left corner, 20 in from the left and from the top.
    b->getComponent<engine::UITexture>()->setAnchor(uiRoot, 0.0f, 20, 1.0f, -84, 0.0f, 200, 1.0f, -20);
    // The root's own button target: it shows and hides the options panel.
    if (Rooter* root = uiRoot->getComponent<Rooter>())
        b->getComponent<engine::UIButton>()->onClick.emplace_back(root, "OpenCloseOptions");
}

// --- quality ------------------------------------------------------------------------------------------

void registerQualityLevels() { engine::QualitySettings::setNames({"High", "Medium", "Low"}); }

// Finds the city's road and house materials, hands them to the device test and the options panel
// as switchable entries, and then applies the stored preset. It needs the City object in the scene
// and should follow the builders of both menus, because it skips whichever component it can't
// find.
void wireCityQualityMaterials() {
    GameObject* city = GameObject::find("City");
    engine::MaterialPtr road, house;
    if (city)
        for (engine::MeshRenderer* r : city->getComponentsInChildren<engine::MeshRenderer>(true)) {
            // The shared material is the one that the renderers have in common, so switching it
            // changes all of them at once.
            const engine::MaterialPtr& m = r->sharedMaterial();
            if (!m) continue;
            // The first match by name wins; later renderers with the same material name are passed
            // over.
            if (!road && m->name == "road") road = m;
            if (!house && m->name == "house") house = m;
            // Ends the walk over the city as soon as both are found.
            if (road && house) break;
        }
    // Holds the road before the house. A missing material is left out, so the list has zero, one
    // or two entries.
    std::vector<TrellSwitch> switches;
    for (const engine::MaterialPtr& m : {road, house})
        if (m) switches.push_back({m, {}, "Diffuse", "Unlit/Texture", 2000});
    // Only a warning: the work goes on with what was found, and without a City that is an empty
    // list.
    if (switches.size() != 2) engine::Log::warning("City materials for the graphics presets not all found");

    // The device test's menu is left inactive by its builder, so the search passes true to include
    // inactive objects.
    if (auto* detect = engine::Object::findObjectOfType<Quib_Detect>(true)) detect->materialSwitches = switches;
    ShaderUpdaterSettings* options = nullptr;
    if (Rooter* root = Rooter::Instance.get())
        if (GameObject* panel = root->optionsGameplay_prefab.get()) options = panel->getComponent<ShaderUpdaterSettings>();
    if (options) options->materialSwitches = switches;
    // The options panel's own list is preferred because it lives on after this call, while the
    // local one ends with it. The local list is used only when there is no options component, so
    // the stored preset is applied in either case.
    QualityPresets::applyStored(options ? &options->materialSwitches : &switches);
}
