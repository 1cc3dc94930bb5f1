#pragma once
// The publisher services' settings: who the game is, where the
// cross-promotion feeds and images come from, which links may be opened,
// which store the build targets. One table (service_settings.cpp) gives the
// built-in values; the command line (--promo-server, --store) and the data
// folder's settings file ("settings.json": "ca_file", the certificate
// authority the HTTP client trusts) change them at start-up.

#include <string>
#include <vector>

#include "engine/scene/application.h"
#include "services/cross_platform_manager.h"
#include "services/ias_feed.h"

struct ServiceSettings {
    engine::Application::Identity identity;
    ias::FeedServers feedServers;
    // "host[:port]" of the servers images may come from.
    std::vector<std::string> imageHosts;
    // Hosts whose links the URL opener opens (store pages).
    std::vector<std::string> openerHosts;
    AndroidStore store = AndroidStore::GooglePlay;
    // Empty: the system's certificate store.
    std::string caFile;
};

// The command line's part.
struct ServiceOverrides {
    std::string promoServer;  // "https://HOST[:PORT]", empty for the built-in servers
    std::string store;        // "googleplay", "amazon", "portal", "notspecified", or empty
};

inline constexpr const char* kSettingsFileName = "settings.json";

// The built-in table with the overrides and the data folder's settings file
// (read from Paths::dataDir(); a malformed file is logged and ignored).
ServiceSettings makeServiceSettings(const ServiceOverrides& overrides);

// Makes `settings` the run's: the application's identity, the URL opener's
// hosts (launching links only in a window), the HTTP client's certificate
// authority. The scene builder reads them back through serviceSettings().
void applyServiceSettings(const ServiceSettings& settings, bool windowed);
const ServiceSettings& serviceSettings();
