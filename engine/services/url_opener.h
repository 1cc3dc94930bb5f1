#pragma once
// Opening links in the system's browser or store app. Only http and https
// links to hosts on the game's allow list are opened; anything else is logged
// and refused. In the desktop build "opening" logs the address and, when
// launching is switched on, hands it to xdg-open as a single argument (spawned
// directly, never through a shell). Launching is off by default.

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ParsedUrl {
    std::string scheme;  // lower case
    std::string host;    // lower case
};

// The checks live here so that every opener applies them; an implementation
// only says how a checked address is handed to the system.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    // True when the address passed the checks (and, with launching on, was handed on).
    bool openUrl(const std::string& url);

    // Host names compared case-insensitively and exactly (a sub-domain needs its own entry).
    void setAllowedHosts(std::vector<std::string> hosts);
    std::vector<std::string> allowedHosts() const;
    void setLaunchEnabled(bool enabled);
    bool launchEnabled() const;
    // Addresses that passed the checks, in order; for tests.
    std::vector<std::string> opened() const;

    // http/https with a plain host name (no user part, no spaces or control
    // characters, no bracketed address); nullopt otherwise.
    static std::optional<ParsedUrl> parse(std::string_view url);

protected:
    virtual bool launch(const std::string& url) = 0;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> allowedHosts_;
    std::vector<std::string> opened_;
    bool launchEnabled_ = false;
};

// Hands a checked address to xdg-open as its single argument.
class SystemUrlOpener : public UrlOpener {
protected:
    bool launch(const std::string& url) override;
};

}  // namespace engine
