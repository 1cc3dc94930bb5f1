/*
 * Fills one dialog for either kind of question and carries out the answer. The prepare calls store
 * callbacks and texts and switch the buttons, so they must come before the box is shown.
 * buttonPressed then starts the pop-down and runs the callback that matches the action string.
 */
#include "menus/quib_message_box.h"

#include "engine/scene/game_object.h"

namespace {

void setText(const engine::Handle<engine::UILabel>& label, const std::string& text) {
    // A label that is not set or no longer exists is skipped, and the rest of the box is still
    // filled.
    if (engine::UILabel* l = label.get()) l->setText(text);
}

void showButton(const engine::Handle<QuibButton>& button, bool shown) {
    if (QuibButton* b = button.get()) b->gameObject()->setActive(shown);
}

void renameButton(const engine::Handle<QuibButton>& button, const std::string& name) {
    if (name == "empty") return;
    if (QuibButton* b = button.get()) b->gameObject()->setName(name);
}

}  // namespace

void Quib_MessageBox::prepareOKBox(const std::string& inTitle, const std::string& inMessage, okFunction inOKFunction,
                                   const std::string& okText, const std::string& optionalOK) {
    // The callbacks of the other kind are cleared, so nothing left from an earlier question can
    // run.
    current_no_function = nullptr;
    current_yes_function = nullptr;
    current_ok_function = std::move(inOKFunction);
    setText(lbl_ok, okText);
    setText(title, inTitle);
    setText(body, inMessage);
    renameButton(btn_ok, optionalOK);
    showButton(btn_no, false);
    showButton(btn_yes, false);
    showButton(btn_ok, true);
}

void Quib_MessageBox::prepareYesNoBox(const std::string& inTitle, const std::string& inMessage,
                                      okFunction inNoFunction, const std::string& noText, okFunction inYesFunction,
                                      const std::string& yesText, const std::string& optionalNo,
                                      const std::string& optionalYes) {
    current_no_function = std::move(inNoFunction);
    current_yes_function = std::move(inYesFunction);
    current_ok_function = nullptr;
    setText(lbl_no, noText);
    setText(lbl_yes, yesText);
    setText(title, inTitle);
    setText(body, inMessage);
    renameButton(btn_no, optionalNo);
    renameButton(btn_yes, optionalYes);
    showButton(btn_no, true);
    showButton(btn_yes, true);
    showButton(btn_ok, false);
}

void Quib_MessageBox::buttonPressed(const std::string& inString) {
    QuibMenu::buttonPressed(inString);
    // Only the press that closes the box answers it: a second tap while the
    // box is already going away must not run the choice a second time.
    const bool answers = state() == popping_up || state() == state_up;
    // Comes after the state was read, since it turns popping_up or state_up into popping_down. It
    // also comes before the callback: if the callback shows this box again, a later pop-down would
    // close the new question.
    popDown(false);
    if (!answers) return;
    // A copy: the callback may prepare the next box at once.
    okFunction callback;
    if (inString == "yes")
        callback = current_yes_function;
    else if (inString == "no")
        callback = current_no_function;
    else if (inString == "ok")
        callback = current_ok_function;
    // An unknown action string, or a button without a callback, just closes the box.
    if (callback) callback();
}
