#pragma once
// Short messages for the player ("Rating submitted successfully!"). Each is
// logged and handed to the HUD's message callback when one is set; the HUD
// sets it when it starts. Main thread only.

#include <functional>
#include <string>
#include <string_view>

namespace engine {

class Toasts {
public:
    using Presenter = std::function<void(const std::string& text, float seconds)>;

    static constexpr float kDefaultSeconds = 3.5f;

    static void show(std::string_view text, float seconds = kDefaultSeconds);
    static void setPresenter(Presenter presenter);
    static void hide();
    static void setHider(std::function<void()> hider);
    static void resetStatics();
};

}  // namespace engine
