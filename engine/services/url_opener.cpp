/*
 * Checks a link and, if it passes, records it and may hand it to the system. openUrl first has
 * parse check the form of the address, then compares the host with the allow list, and calls the
 * virtual launch only when launching is on. mutex_ guards the lists and the switch, and is
 * released before launch runs.
 */
#include "engine/services/url_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <thread>

#include "engine/core/log.h"

extern char** environ;

namespace engine {
namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    // std::tolower needs a value in the unsigned char range, so a negative char must be cast
    // first.
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Makes a refused address fit for one log line: at most 200 bytes, with control characters shown
// as '?'.
std::string printable(std::string_view s) {
    std::string out;
    for (unsigned char c : s.substr(0, 200)) out += (c < 0x20 || c == 0x7f) ? '?' : char(c);
    return out;
}

}  // namespace

std::optional<ParsedUrl> UrlOpener::parse(std::string_view url) {
    if (url.empty() || url.size() > 4096) return std::nullopt;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return std::nullopt;
    auto colon = url.find("://");
    if (colon == std::string_view::npos) return std::nullopt;
    ParsedUrl parsed;
    parsed.scheme = lower(url.substr(0, colon));
    if (parsed.scheme != "http" && parsed.scheme != "https") return std::nullopt;
    std::string_view rest = url.substr(colon + 3);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // A user part ("trusted.com@evil.com") is the classic way to dress up a host.
    if (authority.find('@') != std::string_view::npos || authority.find('\\') != std::string_view::npos)
        return std::nullopt;
    std::string_view host = authority.substr(0, authority.find(':'));
    if (host.empty() || host.front() == '[') return std::nullopt;
    if (auto port = authority.find(':'); port != std::string_view::npos) {
        std::string_view digits = authority.substr(port + 1);
        // The five-digit limit comes before std::stoi, so the number cannot overflow: at most
        // 99999 reaches the comparison with 65535.
        if (digits.empty() || digits.size() > 5 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
            std::stoi(std::string(digits)) > 65535)
            return std::nullopt;
    }
    for (char c : host)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.')) return std::nullopt;
    parsed.host = lower(host);
    return parsed;
}

bool UrlOpener::openUrl(const std::string& url) {
    auto parsed = parse(url);
    if (!parsed) {
        Log::warning("Refused to open URL \"" + printable(url) + "\": only http and https addresses are opened");
        return false;
    }
    bool doLaunch;
    {
        std::lock_guard lock(mutex_);
        // parsed->host is already lower case, so only the list entries are lowered here. An empty
        // list refuses every address.
        bool allowed = std::any_of(allowedHosts_.begin(), allowedHosts_.end(),
                                   [&](const std::string& h) { return lower(h) == parsed->host; });
        if (!allowed) {
            Log::warning("Refused to open URL \"" + printable(url) + "\": host " + parsed->host +
                         " is not on the allowed list");
            return false;
        }
        // Recorded before launching, so an address whose launch fails is still in opened().
        opened_.push_back(url);
        doLaunch = launchEnabled_;
    }
    Log::log("Opening URL: " + url);
    if (!doLaunch) return true;
    return this->launch(url);
}

bool SystemUrlOpener::launch(const std::string& url) {
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, hence strerror(rc) below. Zero does not tell
    // whether the link was really opened.
    int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ);
    if (rc != 0) {
        Log::error(std::string("Could not start xdg-open: ") + std::strerror(rc));
        return false;
    }
    // Reap the child so it does not linger as a zombie.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

void UrlOpener::setAllowedHosts(std::vector<std::string> hosts) {
    std::lock_guard lock(mutex_);
    allowedHosts_ = std::move(hosts);
}

std::vector<std::string> UrlOpener::allowedHosts() const {
    std::lock_guard lock(mutex_);
    return allowedHosts_;
}

void UrlOpener::setLaunchEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    launchEnabled_ = enabled;
}

bool UrlOpener::launchEnabled() const {
    std::lock_guard lock(mutex_);
    return launchEnabled_;
}

std::vector<std::string> UrlOpener::opened() const {
    std::lock_guard lock(mutex_);
    return opened_;
}

}  // namespace engine
