/*
 * Checks how UrlOpener decides whether an address may be opened, and how toasts reach the log and
 * the HUD. openUrl() tests the address against the allowed hosts, logs the decision and passes an
 * accepted address to launch() only if launching is switched on. The tests replace launch() with a
 * recorder, so no browser starts.
 */
#include "services_fixture.h"

#include "engine/services/toasts.h"
#include "engine/services/url_opener.h"

using namespace engine;

namespace {
// The `launched` list shows what got through both the check and the launch switch, while opened()
// in the base class also counts addresses accepted with launching off.
class RecordingOpener : public UrlOpener {
public:
    std::vector<std::string> launched;

protected:
    bool launch(const std::string& url) override {
        launched.push_back(url);
        return true;
    }
};
}  // namespace

class UrlOpenerTest : public ServicesTest {};

TEST_F(UrlOpenerTest, OnlyHttpAndHttpsToAllowedHostsAreOpened) {
    RecordingOpener opener;
    // Hosts are compared without regard to case, in this list as well as in the address.
    opener.setAllowedHosts({"play.google.com", "WWW.Uptodown.com"});
    // The host has to match as a whole. An allowed name followed by more labels is a different
    // host, and an allowed name before "@" is only user information. Port 99999 is above the limit
    // of 65535.
    struct Case {
        const char* url;
        bool opens;
    } cases[] = {
        {"https://play.google.com/store/apps/details?id=com.tamber.bike", true},
        {"http://www.uptodown.com/android", true},
        {"HTTPS://PLAY.GOOGLE.COM:443/store", true},
        {"https://evil.example.com/", false},
        {"https://play.google.com.evil.example.com/", false},
        {"https://play.google.com@evil.example.com/", false},
        {"samsungapps://AppRating/com.tamber.bike", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://play.google.com/a b", false},
        {"https://play.google.com/\n--help", false},
        {"https://[::1]/", false},
        {"https://play.google.com:99999/", false},
        {"", false},
    };
    for (auto c : cases) {
        // Cleared for each address so that the log checks below see only this call's lines.
        log().clear();
        EXPECT_EQ(opener.openUrl(c.url), c.opens) << c.url;
        EXPECT_EQ(log().contains("Refused to open URL"), !c.opens) << c.url;
        EXPECT_EQ(log().contains("Opening URL: "), c.opens) << c.url;
    }
    EXPECT_EQ(opener.opened().size(), 3u);
    EXPECT_TRUE(opener.launched.empty());  // launching is off by default: log only
}

TEST_F(UrlOpenerTest, LaunchingHandsTheCheckedAddressOn) {
    RecordingOpener opener;
    opener.setAllowedHosts({"play.google.com"});
    opener.setLaunchEnabled(true);
    EXPECT_TRUE(opener.openUrl("https://play.google.com/store/apps/dev?id=123"));
    EXPECT_FALSE(opener.openUrl("https://other.example.com/"));
    // The accepted address arrives unchanged, and the refused one never reaches launch().
    EXPECT_EQ(opener.launched, std::vector<std::string>{"https://play.google.com/store/apps/dev?id=123"});
}

TEST_F(UrlOpenerTest, TheDefaultOpenerHasNoAllowedHosts) {
    EXPECT_FALSE(PlatformServices::urlOpener().openUrl("https://play.google.com/"));
    EXPECT_TRUE(log().contains("not on the allowed list"));
}

TEST_F(UrlOpenerTest, ToastsAreLoggedAndHandedToTheHud) {
    Toasts::show("Rating submitted successfully!");  // no HUD yet: logged only
    std::vector<std::string> hud;
    // The presenter refers to the local list, so no toast may be shown between the end of this
    // test and the reset in TearDown.
    Toasts::setPresenter([&](const std::string& text, float seconds) { hud.push_back(text); });
    Toasts::show("Search Citydrive on the app store to leave a rating!\nYour ratings help us out a lot!");
    // The toast shown before the presenter was set is not replayed: one reaches the HUD, two are
    // in the log.
    EXPECT_EQ(hud.size(), 1u);
    EXPECT_EQ(log().count("Toast: "), 2u);
    EXPECT_TRUE(log().contains("Toast: Rating submitted successfully!"));
}
