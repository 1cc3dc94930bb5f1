/*
 * Builds the run's service settings in layers, the built-in table first, then the command line,
 * then the settings file, and hands the result to the engine. makeServiceSettings changes no
 * shared state; nothing takes effect until applyServiceSettings stores the result in g_active and
 * passes it on. serviceSettings() gives the built-in table until then, so the order is make,
 * apply, read.
 */
#include "content/src/service_settings.h"

#include "engine/core/log.h"
#include "engine/services/curl_http_client.h"
#include "engine/services/data_files.h"
#include "engine/services/json_reader.h"
#include "engine/services/platform_services.h"

namespace {

// The built-in values. The advert servers are not known to this build: their
// ".invalid" names never resolve, so a default run asks nobody for adverts.
const ServiceSettings kBuiltIn = {
    .identity =
        {
            .identifier = "com.tamber.citydrive",
            .version = CITYDRIVE_VERSION,
            .productName = "City Drive",
            .companyName = "Tamber",
        },
    .feedServers =
        {
            .publisher = "https://ias.tamber.invalid",
            .sister = "https://ads.sorrelgames.invalid",
        },
    .imageHosts = {"ias.tamber.invalid", "ads.sorrelgames.invalid"},
    .openerHosts = {"play.google.com", "uptodown.com", "www.uptodown.com"},
    .store = AndroidStore::GooglePlay,
    .caFile = {},
};

// The spellings must match exactly, capitals included.
const struct {
    const char* option;
    AndroidStore store;
} kStores[] = {
    {"googleplay", AndroidStore::GooglePlay},
    {"amazon", AndroidStore::AmazonAppStore},
    {"portal", AndroidStore::DistributionPortal},
    {"notspecified", AndroidStore::NotSpecified},
};

// Has to stay below kBuiltIn: globals of one file are initialised in order, and this one copies
// the table.
ServiceSettings g_active = kBuiltIn;

// Only caFile can change here, and only in the last statement, so every early return leaves the
// settings as they came in. A missing file is normal and is not logged.
void readSettingsFile(ServiceSettings& settings) {
    if (!engine::DataFiles::exists(kSettingsFileName)) return;
    std::string error;
    std::optional<std::string> text = engine::DataFiles::readText(kSettingsFileName, &error);
    if (!text) {
        engine::Log::warning(std::string(kSettingsFileName) + " could not be read (" + error + "); ignored");
        return;
    }
    auto doc = engine::JsonDocument::parse(*text, &error);
    if (!doc || !doc->root().isObject()) {
        engine::Log::warning(std::string(kSettingsFileName) + " is not a JSON object; ignored");
        return;
    }
    engine::JsonNode ca = doc->root()["ca_file"];
    if (ca.exists() && !ca.isString()) {
        engine::Log::warning(std::string(kSettingsFileName) + ": \"ca_file\" is not a text; ignored");
        return;
    }
    settings.caFile = ca.getString();
}

}  // namespace

ServiceSettings makeServiceSettings(const ServiceOverrides& overrides) {
    ServiceSettings settings = kBuiltIn;
    if (!overrides.promoServer.empty()) {
        // One server stands in for both advert servers, feeds and images alike.
        settings.feedServers = {overrides.promoServer, overrides.promoServer};
        // Cleared first, so the built-in hosts are gone even when no authority can be taken from
        // the override; the list then stays empty.
        settings.imageHosts.clear();
        if (auto authority = ias::HttpsAuthorityOf(overrides.promoServer)) settings.imageHosts.push_back(*authority);
    }
    // An empty or unknown option matches no row and keeps the built-in store, without a warning.
    for (const auto& s : kStores)
        if (overrides.store == s.option) settings.store = s.store;
    readSettingsFile(settings);
    return settings;
}

void applyServiceSettings(const ServiceSettings& settings, bool windowed) {
    g_active = settings;
    engine::Application::setIdentity(settings.identity);
    engine::UrlOpener& opener = engine::PlatformServices::urlOpener();
    opener.setAllowedHosts(settings.openerHosts);
    // Headless and offscreen runs (tests, screenshots) never start a browser.
    opener.setLaunchEnabled(windowed);
    // With no file named, the HTTP client already in place is left alone.
    if (!settings.caFile.empty()) {
        engine::HttpSettings http;
        http.caFile = settings.caFile;
        engine::PlatformServices::setHttp(std::make_unique<engine::CurlHttpClient>(http));
        engine::Log::log("HTTP client trusts the certificate authority in " + settings.caFile);
    }
}

// The reference stays valid for the whole run, but a later applyServiceSettings changes what it
// shows.
const ServiceSettings& serviceSettings() { return g_active; }
