#pragma once
// The ready-made modal dialog "quib_messagebox": a title, a body and either one
// OK button or No and Yes. Any button pops it down, then runs that button's
// callback (which may open another menu at once); presses on a box already
// going away run nothing.

#include <functional>
#include <string>

#include "engine/scene/handle.h"
#include "engine/ui/ui_label.h"
#include "menus/quib_button.h"
#include "menus/quib_menu.h"

class Quib_MessageBox : public engine::ComponentOf<Quib_MessageBox, QuibMenu> {
public:
    using okFunction = std::function<void()>;

    okFunction current_ok_function;
    okFunction current_no_function;
    okFunction current_yes_function;

    // Their action strings are "ok", "no" and "yes".
    engine::Handle<QuibButton> btn_ok;
    engine::Handle<QuibButton> btn_no;
    engine::Handle<QuibButton> btn_yes;
    engine::Handle<engine::UILabel> lbl_ok;
    engine::Handle<engine::UILabel> lbl_no;
    engine::Handle<engine::UILabel> lbl_yes;
    engine::Handle<engine::UILabel> title;
    engine::Handle<engine::UILabel> body;

    // An optional name other than "empty" renames that button's object (and
    // the name stays for later boxes).
    void prepareOKBox(const std::string& inTitle, const std::string& inMessage, okFunction inOKFunction,
                      const std::string& okText, const std::string& optionalOK);
    void prepareYesNoBox(const std::string& inTitle, const std::string& inMessage, okFunction inNoFunction,
                         const std::string& noText, okFunction inYesFunction, const std::string& yesText,
                         const std::string& optionalNo, const std::string& optionalYes);

    void buttonPressed(const std::string& inString) override;
    void safeUpdate() override {}
};
