#pragma once
// The stunt panels the HUD shows beside itself when the game manager enables
// them: the stat labels with their records (SimpleBonusHandler) and the
// combo line (Combo_Handler). Built switched off, as templates of the root.

namespace engine {
class GameObject;
}

namespace stunt_panels {

engine::GameObject* buildBonusText(engine::GameObject* root);
engine::GameObject* buildComboText(engine::GameObject* root);

}  // namespace stunt_panels
