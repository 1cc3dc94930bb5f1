#pragma once
// Where the game's services find the platform: one implementation of each
// interface, created on first use with the game's default (the real HTTP
// client and URL opener, the SDK stand-ins, no native plugin), and replaceable
// by tests or start-up code. Main thread only; resetStatics() restores the
// defaults (dropping the replaced objects) for scene reloads and test fixtures.

#include <memory>

#include "engine/services/advert_network.h"
#include "engine/services/analytics_service.h"
#include "engine/services/http_client.h"
#include "engine/services/in_app_review.h"
#include "engine/services/native_plugin.h"
#include "engine/services/push_messaging.h"
#include "engine/services/store_portal.h"
#include "engine/services/url_opener.h"

namespace engine {

class PlatformServices {
public:
    static HttpClient& http();
    static UrlOpener& urlOpener();
    static AdvertNetwork& adverts();
    static AnalyticsService& analytics();
    static CrashReporter& crashReports();
    static ServiceSdk& serviceSdk();
    static PushMessaging& pushMessaging();
    static StorePortal& storePortal();
    static InAppReview& inAppReview();
    static NativePlugin& nativePlugin();

    static void setHttp(std::unique_ptr<HttpClient> client);
    static void setUrlOpener(std::unique_ptr<UrlOpener> opener);
    static void setAdverts(std::unique_ptr<AdvertNetwork> network);
    static void setAnalytics(std::unique_ptr<AnalyticsService> analytics);
    static void setCrashReports(std::unique_ptr<CrashReporter> reporter);
    static void setServiceSdk(std::unique_ptr<ServiceSdk> sdk);
    static void setPushMessaging(std::unique_ptr<PushMessaging> messaging);
    static void setStorePortal(std::unique_ptr<StorePortal> portal);
    static void setInAppReview(std::unique_ptr<InAppReview> review);
    static void setNativePlugin(std::unique_ptr<NativePlugin> plugin);

    static void resetStatics();
};

}  // namespace engine
