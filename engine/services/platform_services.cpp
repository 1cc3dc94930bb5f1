/*
 * Holds one instance of each platform interface and builds the default when it is first asked for.
 * Getters go through getOr, which fills an empty slot in a single registry and returns a
 * reference; setters replace the slot's owner, and resetStatics empties the slots so that defaults
 * are built again on demand. The analytics and crash reporter defaults share one sink. Nothing
 * here locks, so calls must stay on one thread.
 */
#include "engine/services/platform_services.h"

#include "engine/services/curl_http_client.h"
#include "engine/services/local_analytics.h"
#include "engine/services/scripted_advert_network.h"

namespace engine {
namespace {

// An empty slot means "not created yet". The slots own their objects alone, except the sink, which
// the default analytics and crash reporter also hold.
struct Registry {
    std::unique_ptr<HttpClient> http;
    std::unique_ptr<UrlOpener> urlOpener;
    std::unique_ptr<AdvertNetwork> adverts;
    std::unique_ptr<AnalyticsService> analytics;
    std::unique_ptr<CrashReporter> crashReports;
    std::unique_ptr<ServiceSdk> serviceSdk;
    std::unique_ptr<PushMessaging> pushMessaging;
    std::unique_ptr<StorePortal> storePortal;
    std::unique_ptr<InAppReview> inAppReview;
    std::unique_ptr<NativePlugin> nativePlugin;
    std::shared_ptr<JsonLinesSink> sink;
};

// A function-local static is built on the first call, so static initialisers elsewhere can use it
// whatever their order.
Registry& registry() {
    static Registry r;
    return r;
}

// Sharing one sink puts both kinds of line in the same file behind the same mutex; two sinks on
// that file would each lock only their own.
std::shared_ptr<JsonLinesSink> sink() {
    auto& r = registry();
    if (!r.sink) r.sink = std::make_shared<JsonLinesSink>();
    return r.sink;
}

// The factory runs only for an empty slot, so a replacement set early keeps the default from being
// built at all. The returned reference lasts until the slot is replaced or reset, so callers
// should fetch it anew rather than store it across a reset.
template <class T, class F>
T& getOr(std::unique_ptr<T>& slot, F make) {
    if (!slot) slot = make();
    return *slot;
}

}  // namespace

HttpClient& PlatformServices::http() {
    return getOr(registry().http, [] { return std::make_unique<CurlHttpClient>(); });
}
UrlOpener& PlatformServices::urlOpener() {
    return getOr(registry().urlOpener, [] { return std::make_unique<SystemUrlOpener>(); });
}
AdvertNetwork& PlatformServices::adverts() {
    return getOr(registry().adverts, [] { return std::unique_ptr<AdvertNetwork>(ScriptedAdvertNetwork::makeGameDefault()); });
}
AnalyticsService& PlatformServices::analytics() {
    return getOr(registry().analytics, [] { return std::make_unique<LocalAnalytics>(sink()); });
}
CrashReporter& PlatformServices::crashReports() {
    return getOr(registry().crashReports, [] { return std::make_unique<LocalCrashReporter>(sink()); });
}
ServiceSdk& PlatformServices::serviceSdk() {
    return getOr(registry().serviceSdk, [] {
        // Configured before it enters the slot, so the first caller already gets the delayed
        // answer.
        auto sdk = std::make_unique<ScriptedServiceSdk>();
        // A few frames of start-up, as the real dependency check takes.
        sdk->setDependencyResult(DependencyStatus::Available, std::chrono::milliseconds(50));
        return sdk;
    });
}
PushMessaging& PlatformServices::pushMessaging() {
    return getOr(registry().pushMessaging, [] {
        auto m = std::make_unique<ScriptedPushMessaging>();
        // The 100 ms do not start here but when a token handler is first set.
        m->setAutomaticToken("local-stand-in-token", std::chrono::milliseconds(100));
        return m;
    });
}
StorePortal& PlatformServices::storePortal() {
    return getOr(registry().storePortal, [] { return std::make_unique<ScriptedStorePortal>(); });
}
InAppReview& PlatformServices::inAppReview() {
    return getOr(registry().inAppReview, [] { return std::make_unique<ScriptedInAppReview>(); });
}
NativePlugin& PlatformServices::nativePlugin() {
    // The base class itself is the default: it reports itself unavailable, and callers need no
    // null check.
    return getOr(registry().nativePlugin, [] { return std::make_unique<NativePlugin>(); });
}

// As with the other setters, the former object is destroyed at once and references to it dangle.
// Passing null empties the slot, so the next getter builds the default again.
void PlatformServices::setHttp(std::unique_ptr<HttpClient> client) { registry().http = std::move(client); }
void PlatformServices::setUrlOpener(std::unique_ptr<UrlOpener> opener) { registry().urlOpener = std::move(opener); }
void PlatformServices::setAdverts(std::unique_ptr<AdvertNetwork> network) { registry().adverts = std::move(network); }
void PlatformServices::setAnalytics(std::unique_ptr<AnalyticsService> a) { registry().analytics = std::move(a); }
void PlatformServices::setCrashReports(std::unique_ptr<CrashReporter> r) { registry().crashReports = std::move(r); }
void PlatformServices::setServiceSdk(std::unique_ptr<ServiceSdk> sdk) { registry().serviceSdk = std::move(sdk); }
void PlatformServices::setPushMessaging(std::unique_ptr<PushMessaging> m) { registry().pushMessaging = std::move(m); }
void PlatformServices::setStorePortal(std::unique_ptr<StorePortal> p) { registry().storePortal = std::move(p); }
void PlatformServices::setInAppReview(std::unique_ptr<InAppReview> r) { registry().inAppReview = std::move(r); }
void PlatformServices::setNativePlugin(std::unique_ptr<NativePlugin> p) { registry().nativePlugin = std::move(p); }

// Services are not rebuilt here; the next getter call does that. Replacements made through the
// setters are lost as well and must be set again.
void PlatformServices::resetStatics() {
    auto& r = registry();
    // SDK threads first: their pending callbacks may refer to game objects.
    r.adverts.reset();
    r.serviceSdk.reset();
    r.pushMessaging.reset();
    r.storePortal.reset();
    r.inAppReview.reset();
    r.http.reset();
    r.urlOpener.reset();
    r.analytics.reset();
    r.crashReports.reset();
    r.nativePlugin.reset();
    // Dropping the registry's share makes the next default analytics or crash reporter start with
    // a new sink.
    r.sink.reset();
}

}  // namespace engine
