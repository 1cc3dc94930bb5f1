/*
 * Works out which store the game runs under, starts that store's service and tells listeners when
 * the attempt is over. A portal build reads its configuration file and waits for the portal's
 * answer, which is posted to the main thread; other builds finish at once in start(). Both
 * outcomes end by setting g_finished and raising the finished event, so waiting code goes on after
 * a failure too. File-level state outlives a component, so resetStatics must clear it between
 * runs.
 */
#include "services/cross_platform_manager.h"

#include <atomic>

#include "engine/core/log.h"
#include "engine/core/main_thread_queue.h"
#include "engine/services/json_reader.h"
#include "engine/services/platform_services.h"
#include "services/firebase_analytics_manager.h"
#include "services/firebase_manager.h"

namespace {

ServiceEvent<> g_storeInitializeFinished;
// Set on success and on failure alike: it says the attempt is over, not that the store works.
bool g_finished = false;
// Bumped by resetStatics, so an answer of an earlier run's portal is dropped.
std::atomic<uint64_t> g_generation{0};

// Changes ASCII letters only; other bytes pass through untouched, whatever the locale.
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

// Lower case, then each word's first letter upper case, as en-US title casing does.
std::string titleCase(std::string_view s) {
    std::string out(s);
    bool wordStart = true;
    for (char& c : out) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (letter) {
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
            if (wordStart && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        }
        // A digit does not start a new word but other characters do: "3D STORE" becomes "3d Store"
        // and "my_store" becomes "My_Store".
        wordStart = !letter && !(c >= '0' && c <= '9');
    }
    return out;
}

// Null means there is no display name, and GetCleanStoreName then picks its own fallback.
const char* udpDisplayName(UDPStore store) {
    switch (store) {
        case UDPStore::UDPSANDBOX: return "UDP Sandbox Store";
        case UDPStore::SAMSUNGGALAXYSTORE: return "Galaxy Store";
        case UDPStore::QOOAPP: return "QooApp Game Store";
        case UDPStore::ONESTORE: return "OneStore";
        case UDPStore::APPTUTTI: return "APPTUTTi Store";
        case UDPStore::HTC: return "Viveport Store";
        case UDPStore::XIAOMI:
        case UDPStore::XIAOMISTORE:
        case UDPStore::XIAOMISTORECN: return "Mi GetApps Store";
        case UDPStore::HUAWEI: return "Huawei AppGallery Store";
        case UDPStore::TPAY: return "TPay Mobile Store";
        case UDPStore::UPTODOWN: return "Uptodown Store";
        case UDPStore::LEGIONREALM: return "Legion Realm Store";
        case UDPStore::JIOGAMESSTORE:
        case UDPStore::JIO: return "Jio Games Store";
        case UDPStore::UNKNOWN:
        case UDPStore::SHAREIT: return nullptr;
    }
    return nullptr;
}

}  // namespace

engine::Handle<CrossPlatformManager> CrossPlatformManager::instance;
ServiceEvent<const std::string&> CrossPlatformManager::OnStoreInitializeFailed;

// --- the store-ready event -------------------------------------------------------

ServiceEvent<>::Token CrossPlatformManager::AddStoreInitializeFinishedListener(std::function<void()> listener) {
    const ServiceEvent<>::Token token = g_storeInitializeFinished.subscribe(listener);
    if (g_finished) {
        // A listener that comes late is still told, but through the queue, so the caller holds its
        // token before the call arrives. By then the listener may have been removed or the statics
        // reset, hence both checks when it runs.
        engine::MainThreadQueue::post([token, listener, generation = g_generation.load()] {
            if (generation == g_generation.load() && g_storeInitializeFinished.subscribed(token)) listener();
        });
    }
    return token;
}

void CrossPlatformManager::RemoveStoreInitializeFinishedListener(ServiceEvent<>::Token token) {
    g_storeInitializeFinished.unsubscribe(token);
}

bool CrossPlatformManager::storeInitializeFinished() { return g_finished; }

// --- queries -------------------------------------------------------------------

StoreKind CrossPlatformManager::GetActiveStore() {
    // With no instance, or a target left unspecified, the answer is Google Play.
    const AndroidStore target = instance ? instance->targetAndroidStore : AndroidStore::GooglePlay;
    switch (target) {
        case AndroidStore::DistributionPortal: return StoreKind::DistributionPortal;
        case AndroidStore::AmazonAppStore: return StoreKind::AmazonAppStore;
        case AndroidStore::GooglePlay:
        case AndroidStore::NotSpecified: return StoreKind::GooglePlay;
    }
    return StoreKind::GooglePlay;
}

UDPStore CrossPlatformManager::udpStoreFromName(std::string_view name) {
    if (name.empty()) return UDPStore::UNKNOWN;
    const std::string text = upper(name);
    // Exact names go first. Otherwise a name that contains another store's shorter name could be
    // taken for that store.
    for (int i = 0; i < kUDPStoreCount; ++i)
        if (text == udpStoreName(UDPStore(i))) return UDPStore(i);
    // Then a known name anywhere inside the text is enough, so extra words around it do no harm.
    // If several fit, the lowest enum value wins.
    for (int i = 0; i < kUDPStoreCount; ++i)
        if (text.find(udpStoreName(UDPStore(i))) != std::string::npos) return UDPStore(i);
    return UDPStore::UNKNOWN;
}

UDPStore CrossPlatformManager::GetActiveUDPStore() {
    return instance ? udpStoreFromName(instance->udpStoreInfo.udpStore) : UDPStore::UNKNOWN;
}

std::string CrossPlatformManager::GetCleanStoreName(bool useGenericIfUnknown) {
    const StoreKind store = GetActiveStore();
    switch (store) {
        case StoreKind::GooglePlay: return "Google Play Store";
        case StoreKind::AmazonAppStore: return "Amazon App Store";
        case StoreKind::MacAppStore: return "Mac App Store";
        case StoreKind::AppleAppStore: return "Apple App Store";
        case StoreKind::WinRT: return "Windows Store";
        case StoreKind::DistributionPortal: {
            const UDPStore udp = GetActiveUDPStore();
            if (const char* name = udpDisplayName(udp)) return name;
            // Reached for UNKNOWN and SHAREIT, which have no display name: either the generic
            // words or the enum's own name in title case.
            return useGenericIfUnknown ? "app store" : titleCase(udpStoreName(udp));
        }
        case StoreKind::NotSpecified:
        case StoreKind::fake: break;
    }
    return useGenericIfUnknown ? "app store" : titleCase(storeKindName(store));
}

std::string CrossPlatformManager::GetUniversalPackageName() {
    // Empty while there is no FirebaseManager, so callers must be ready for that.
    return FirebaseManager::instance ? FirebaseManager::instance->uniqueGameIdentifier : std::string();
}

// --- start-up --------------------------------------------------------------------

void CrossPlatformManager::awake() {
    // The first component to awake keeps the role; a later one does not replace it.
    if (!instance) instance = this;
    // Read already here, so that GetActiveUDPStore can answer before the portal does.
    if (isPortalBuild()) readPortalConfiguration();
}

// Without a portal there is nothing to wait for: the finished event is raised inside this call,
// and listeners added afterwards get the queued call instead.
void CrossPlatformManager::start() {
    if (isPortalBuild())
        InitialiseStoreService();
    else
        OnInitialized(nullptr);
}

void CrossPlatformManager::InitialiseStoreService() {
    engine::Handle<CrossPlatformManager> self(this);
    const uint64_t generation = g_generation.load();
    // The portal answers on its own thread: everything it causes runs on the main one.
    engine::PlatformServices::storePortal().initialize(
        [self, generation](const engine::PortalUserInfo& info) {
            // info is captured by copy, since the reference is only known to hold during the
            // callback. The pointer passed on aims at that copy and is good only for the length of
            // the call. The answer is dropped if the component is gone or resetStatics has run: a
            // request begun at generation 0 finds 1 and does nothing.
            engine::MainThreadQueue::post([self, generation, info] {
                if (self && generation == g_generation.load()) self->OnInitialized(&info);
            });
        },
        [self, generation](const std::string& error) {
            engine::MainThreadQueue::post([self, generation, error] {
                if (self && generation == g_generation.load()) self->OnInitializeFailed(error);
            });
        });
}

void CrossPlatformManager::OnInitialized(const engine::PortalUserInfo*) {
    engine::Log::log("Store Initialization Successful");
    // Read again before LogSessionStore, which reports the store name taken from this file.
    if (isPortalBuild()) readPortalConfiguration();
    LogSessionStore();
    // Set before raising, so a listener that asks storeInitializeFinished() gets true, and one
    // added during the raise is served through the queue.
    g_finished = true;
    g_storeInitializeFinished.raise();
}

void CrossPlatformManager::OnInitializeFailed(const std::string& error) {
    engine::Log::error("Store Initialization Failed - " + error);
    if (isPortalBuild()) readPortalConfiguration();
    // Failure listeners hear first, with the error text; the finished event follows, so code
    // waiting only for the end is released as well. No session store is logged on this path.
    OnStoreInitializeFailed.raise(error);
    g_finished = true;
    g_storeInitializeFinished.raise();
}

void CrossPlatformManager::LogSessionStore() {
    // A portal build reports the name exactly as the configuration file has it, not the matched
    // enum value.
    const std::string storeName = isPortalBuild() ? udpStoreInfo.udpStore : std::string(storeKindName(GetActiveStore()));
    FirebaseAnalyticsManager::LogEvent("app_store", "name", storeName);
    FirebaseAnalyticsManager::SetUserProperty("app_store", storeName);
}

void CrossPlatformManager::CheckUDPStore() {
    if (isPortalBuild()) readPortalConfiguration();
}

// Replaces udpStoreInfo as a whole or not at all. A missing file leaves the previous values
// standing, while a file that is present but malformed resets them to defaults.
void CrossPlatformManager::readPortalConfiguration() {
    engine::StorePortal& portal = engine::PlatformServices::storePortal();
    const std::string path = portal.configurationPath();
    std::optional<std::string> text = portal.readConfiguration();
    if (!text) {
        engine::Log::error("Store portal configuration file " + path +
                           " is missing: this build belongs to the distribution portal and must be rebuilt "
                           "through the portal");
        return;
    }
    // A file that is not what the portal writes names no store at all.
    auto refuse = [&](const std::string& why) {
        engine::Log::error("Store portal configuration file " + path + " " + why + "; the store is unknown");
        udpStoreInfo = AppAttributes{};
    };
    std::string parseError;
    auto doc = engine::JsonDocument::parse(*text, &parseError);
    if (!doc) return refuse("is not JSON (" + parseError + ")");
    engine::JsonNode root = doc->root();
    if (!root.isObject()) return refuse("does not hold a JSON object");
    engine::JsonNode store = root["udpStore"];
    // An absent or null udpStore is accepted; only a value of another type, such as a number,
    // refuses the file.
    if (store.exists() && !store.isNull() && !store.isString()) return refuse("has a \"udpStore\" that is not a text");
    // Collected in a local first and moved over at the end, so udpStoreInfo never holds a mix of
    // old and new fields.
    AppAttributes attributes;
    attributes.key = root["key"].getString();
    attributes.udpStore = store.getString();
    attributes.udpClientId = root["udpClientId"].getString();
    attributes.cloudProjectId = root["cloudProjectId"].getString();
    udpStoreInfo = std::move(attributes);
    engine::Log::log("Store portal configuration loaded from " + path);
    if (FirebaseManager::instance && FirebaseManager::instance->debugMode) engine::Log::log(*text);
}

void CrossPlatformManager::resetStatics() {
    instance.reset();
    // Makes portal answers and late-listener calls still in the queue recognise themselves as
    // stale; clearing the events alone would not stop them.
    ++g_generation;
    g_finished = false;
    g_storeInitializeFinished.clear();
    OnStoreInitializeFailed.clear();
}
