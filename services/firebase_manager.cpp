/*
 * Brings up the SDK, holds back calls made too early, and keeps the player's id and push topics.
 * The manager's awake settles the user id and adds the analytics and messaging components; start
 * asks the SDK to check its dependencies. The answer comes on the SDK's thread, sets the ready
 * flag and posts to the main thread, where the ready event reaches its listeners and, a frame
 * later, the parked calls are replayed. A second event marks the end of the attempt, successful or
 * not. Topic changes use the same queue, and their results go to the player preferences.
 */
#include "services/firebase_manager.h"

#include <random>

#include "engine/core/log.h"
#include "engine/core/main_thread_queue.h"
#include "engine/core/preferences.h"
#include "engine/scene/game_object.h"
#include "engine/scene/routine.h"
#include "engine/services/platform_services.h"
#include "services/firebase_analytics_manager.h"

namespace {

// Written on the SDK's thread and read on the main one, hence atomic. The queue below has no lock
// and must be touched on the main thread only.
std::atomic<bool> g_initialised{false};
// Bumped by resetStatics, so an SDK continuation of an earlier run (a test
// before this one) cannot mark this run ready.
std::atomic<uint64_t> g_generation{0};
std::deque<std::function<void()>> g_functionQueue;
bool g_droppedParkedCallLogged = false;

// Changing this key would make awake find no stored id and give existing players a new identity.
constexpr const char* kUserIdKey = "firebase_user_id";
constexpr const char* kMessagingMainKey = "firebase_messaging_state_main";
// The topic name is appended, so REMOTE_CONFIG is kept under
// "firebase_messaging_state_REMOTE_CONFIG". A topic called "main" would land on the key above.
constexpr const char* kTopicKeyPrefix = "firebase_messaging_state_";

}  // namespace

engine::Handle<FirebaseManager> FirebaseManager::instance;
ServiceEvent<> FirebaseManager::OnFirebaseInitialised;
ServiceEvent<> FirebaseManager::OnFirebaseInitialisationDone;

engine::Handle<FirebaseMessagingManager> FirebaseMessagingManager::instance;
ServiceEvent<> FirebaseMessagingManager::OnSubscribeActionComplete;
ServiceEvent<> FirebaseMessagingManager::OnUnsubscribeActionComplete;
ServiceEvent<const std::string&> FirebaseMessagingManager::OnSubscribeActionFailed;
ServiceEvent<const std::string&> FirebaseMessagingManager::OnUnsubscribeActionFailed;

// --- FirebaseManager ---------------------------------------------------------------

FirebaseAnalyticsManager* FirebaseManager::analyticsManager() const { return analyticsManager_.get(); }
FirebaseMessagingManager* FirebaseManager::messagingManager() const { return messagingManager_.get(); }

// The acquire pairs with the release store in start, so a thread that reads true also sees what
// the SDK's thread wrote before it.
bool FirebaseManager::IsInitialised() { return g_initialised.load(std::memory_order_acquire); }

void FirebaseManager::AddToInitialiseQueue(std::function<void()> function) {
    // A full queue loses its oldest call for each new one, so its size stays at the limit while
    // the SDK is not ready. The warning is written once, until resetStatics.
    if (g_functionQueue.size() >= kMaxParkedCalls) {
        g_functionQueue.pop_front();
        if (!g_droppedParkedCallLogged) {
            g_droppedParkedCallLogged = true;
            engine::Log::warning("Analytics SDK not ready: more than " + std::to_string(kMaxParkedCalls) +
                                 " calls waiting, the oldest are dropped");
        }
    }
    g_functionQueue.push_back(std::move(function));
}

size_t FirebaseManager::parkedCallCount() { return g_functionQueue.size(); }

// Accepts lower-case hexadecimal digits with hyphens at 8, 13, 18 and 23, which is the form
// newGuid writes. An id in capitals fails, and awake would replace it.
bool FirebaseManager::isGuid(std::string_view text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

std::string FirebaseManager::newGuid() {
    std::random_device device;
    uint8_t bytes[16];
    for (size_t i = 0; i < sizeof bytes; i += 4) {
        const uint32_t word = device();
        for (size_t k = 0; k < 4; ++k) bytes[i + k] = uint8_t(word >> (8 * k));
    }
    // Only the high bits are fixed and the rest stay random: A7 becomes 47 here, so the third
    // group starts with 4, and 7F becomes BF on the next line.
    bytes[6] = uint8_t((bytes[6] & 0x0F) | 0x40);  // version 4: random
    bytes[8] = uint8_t((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < 16; ++i) {
        // Two digits per byte put the hyphens before bytes 4, 6, 8 and 10 at text positions 8, 13,
        // 18 and 23, where isGuid looks for them.
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 0x0F];
    }
    return out;
}

int64_t FirebaseManager::GetTimestamp() const {
    using namespace std::chrono;
    // Whole seconds since the clock's epoch, which awake stores in epochStart_; the fraction is
    // dropped, so 1.9 seconds counts as 1.
    return duration_cast<seconds>(system_clock::now() - epochStart_).count();
}

std::string FirebaseManager::GetPathFriendlyIdentifier() const {
    // Works on a copy, so the original identifier keeps its dots: "com.example.game" gives
    // "com_example_game".
    std::string id = uniqueGameIdentifier;
    for (char& c : id)
        if (c == '.') c = '_';
    return id;
}

template <class T>
T* FirebaseManager::AddComponentIfNotAlreadyAdded() {
    // A component already on the object is reused; a second one would subscribe as well and send
    // the app-open event twice.
    if (T* existing = gameObject()->getComponent<T>()) return existing;
    return gameObject()->addComponent<T>();
}

void FirebaseManager::awake() {
    // A duplicate is not recorded but still does the rest, as the SDK expects.
    if (!instance) instance = this;
    epochStart_ = std::chrono::system_clock::time_point{};

    const std::string stored = engine::PlayerPrefs::getString(kUserIdKey);
    if (isGuid(stored)) {
        persistantUserId_ = stored;
    } else {
        // A missing key is the normal first launch and stays silent; only an existing value of the
        // wrong form is reported. Both cases count as a first session.
        if (engine::PlayerPrefs::hasKey(kUserIdKey))
            engine::Log::warning("Stored user id is not a GUID; a new one replaces it");
        isFirstSession_ = true;
        persistantUserId_ = newGuid();
        engine::PlayerPrefs::setString(kUserIdKey, persistantUserId_);
        // A crash before the next save would give the player a second identity.
        engine::PlayerPrefs::save();
    }

    // Added in this order, each subscribing to the ready event as it is
    // created: the wrapper hears it first, then messaging, then this manager.
    analyticsManager_ = AddComponentIfNotAlreadyAdded<FirebaseAnalyticsManager>();
    messagingManager_ = AddComponentIfNotAlreadyAdded<FirebaseMessagingManager>();
    engine::Handle<FirebaseManager> self(this);
    readyToken_ = OnFirebaseInitialised.subscribe([self] {
        if (self) self->FirebaseInitialised();
    });
}

void FirebaseManager::start() {
    engine::ServiceSdk& sdk = engine::PlatformServices::serviceSdk();
    sdk.setLogLevel(debugMode ? engine::SdkLogLevel::Verbose : engine::SdkLogLevel::Error);
    // Captured by value, so each later step can tell whether resetStatics has run since this
    // start.
    const uint64_t generation = g_generation.load();
    // The continuation runs on the SDK's thread: it only flips the atomic flag
    // and hands the rest to the main thread.
    sdk.checkAndFixDependencies([generation](engine::DependencyStatus status) {
        if (generation != g_generation.load()) return;
        // On failure the ready flag stays false and the ready event is not raised, so parked calls
        // stay parked. The done event is still raised, and means that the attempt has ended, not
        // that it succeeded.
        if (status != engine::DependencyStatus::Available) {
            engine::Log::error(std::string("Could not resolve all analytics SDK dependencies: ") +
                               engine::dependencyStatusName(status));
            engine::MainThreadQueue::post([generation] {
                // Compared again because a reset may fall between posting and running.
                if (generation == g_generation.load()) OnFirebaseInitialisationDone.raise();
            });
            return;
        }
        // Set before the post, so listeners of the ready event already find IsInitialised true and
        // their calls are not parked. A call parked just before this moment still goes out,
        // because the drain starts later, from the main thread.
        g_initialised.store(true, std::memory_order_release);
        engine::MainThreadQueue::post([generation] {
            if (generation != g_generation.load()) return;
            OnFirebaseInitialised.raise();
            // Requested after the ready listeners have run. The id is only logged, and a failure
            // to get it does not undo readiness: both outcomes lead to the done event.
            engine::PlatformServices::serviceSdk().requestInstallationId(
                [generation](const engine::TaskResult& result, const std::string& id) {
                    if (result.status == engine::TaskStatus::Completed)
                        engine::Log::log("Analytics SDK initialised, installation id " + id);
                    else
                        engine::Log::error("Analytics SDK installation id not available: " + result.error);
                    engine::MainThreadQueue::post([generation] {
                        if (generation == g_generation.load()) OnFirebaseInitialisationDone.raise();
                    });
                });
        });
    });
}

void FirebaseManager::FirebaseInitialised() {
    if (debugMode) engine::Log::log("Analytics SDK ready: invoking queued functions");
    // Dropped at the first event, so only one drain is started.
    OnFirebaseInitialised.unsubscribe(readyToken_);
    // The lambda captures nothing and works on the file's globals alone, so the routine depends on
    // no captured object while it is suspended.
    startRoutine([]() -> engine::Routine {
        // The wait lets the calls made by the ready listeners, such as the user id and the
        // app-open event, reach the SDK ahead of the parked ones.
        co_await engine::nextFrame();
        while (!g_functionQueue.empty()) {
            // Taken out and popped before it runs, so a call that adds to the queue cannot disturb
            // the entry being executed. The loop ends because replayed calls now find the SDK
            // ready and are not parked again.
            std::function<void()> call = std::move(g_functionQueue.front());
            g_functionQueue.pop_front();
            call();
        }
    });
}

void FirebaseManager::onDestroy() { OnFirebaseInitialised.unsubscribe(readyToken_); }

void FirebaseManager::resetStatics() {
    instance.reset();
    // Posts that captured the old number compare it when they run and raise no event.
    ++g_generation;
    g_initialised.store(false);
    // Parked calls are discarded unsent. Stored preferences, the user id among them, are left as
    // they are.
    g_functionQueue.clear();
    g_droppedParkedCallLogged = false;
    OnFirebaseInitialised.clear();
    OnFirebaseInitialisationDone.clear();
    FirebaseMessagingManager::resetStatics();
}

// --- FirebaseMessagingManager ---------------------------------------------------------

void FirebaseMessagingManager::awake() {
    if (!instance) instance = this;
    engine::Handle<FirebaseMessagingManager> self(this);
    readyToken_ = FirebaseManager::OnFirebaseInitialised.subscribe([self] {
        if (!self) return;
        // Unsubscribed first, so the topic is requested once per component. The SDK is ready by
        // now, so the request below goes out directly instead of through the queue.
        FirebaseManager::OnFirebaseInitialised.unsubscribe(self->readyToken_);
        Subscribe("REMOTE_CONFIG");
    });
    // Delivered on the SDK's thread; the handle is only read on the main thread.
    engine::PushMessaging& messaging = engine::PlatformServices::pushMessaging();
    // The token is copied into the post, because the handler has returned by the time the main
    // thread runs it.
    messaging.setTokenReceivedHandler([self](const std::string& token) {
        engine::MainThreadQueue::post([self, token] {
            if (self) self->TokenReceived(token);
        });
    });
    messaging.setMessageReceivedHandler([self](const engine::PushMessage& message) {
        engine::MainThreadQueue::post([self, message] {
            if (self) self->MessageReceived(message);
        });
    });
    // Written only when the key is absent, so a value stored in an earlier run is kept.
    if (!engine::PlayerPrefs::hasKey(kMessagingMainKey)) engine::PlayerPrefs::setInt(kMessagingMainKey, 1);
}

void FirebaseMessagingManager::onDestroy() { FirebaseManager::OnFirebaseInitialised.unsubscribe(readyToken_); }

void FirebaseMessagingManager::TokenReceived(const std::string& token) {
    // Only the arrival is reported; the token's text goes to neither the event nor the log. A
    // later token replaces the one held here.
    FirebaseAnalyticsManager::LogEvent("messaging_token");
    engine::Log::log("Received messaging token!");
    registrationToken_ = token;
}

void FirebaseMessagingManager::MessageReceived(const engine::PushMessage& message) {
    // The sender passes through the name rule and is cut to 100 units for the event, while the log
    // line keeps it whole. An empty sender gives no event.
    FirebaseAnalyticsManager::LogEvent("messaging_message", "error", message.from);
    engine::Log::log("Received message from " + message.from);
}

void FirebaseMessagingManager::Subscribe(const std::string& topic) { changeTopic(topic, true); }
void FirebaseMessagingManager::Unsubscribe(const std::string& topic) { changeTopic(topic, false); }

void FirebaseMessagingManager::changeTopic(const std::string& topic, bool subscribing) {
    // Parked as a whole and run again from the top once the SDK is ready, so mixed subscribe and
    // unsubscribe calls keep their order.
    if (!FirebaseManager::IsInitialised()) {
        FirebaseManager::AddToInitialiseQueue([topic, subscribing] { changeTopic(topic, subscribing); });
        return;
    }
    auto done = [topic, subscribing](const engine::TaskResult& result) {
        // Topic and result are copied into the post, so the preferences and the events are touched
        // on the main thread whichever thread the answer comes on.
        engine::MainThreadQueue::post([topic, subscribing, result] {
            const char* verb = subscribing ? "Subscribe" : "Unsubscribe";
            auto& failed = subscribing ? OnSubscribeActionFailed : OnUnsubscribeActionFailed;
            switch (result.status) {
                case engine::TaskStatus::Faulted:
                    engine::Log::error(std::string(verb) + " notifications failed! Error: " + result.error);
                    // A fault also goes to the crash-report log; a cancellation is written to the
                    // local log only. Both raise the failed event and leave the stored state as it
                    // was.
                    FirebaseAnalyticsManager::LogError(std::string(verb) + " - " + result.error);
                    failed.raise("Failed with error: " + result.error);
                    break;
                case engine::TaskStatus::Cancelled:
                    engine::Log::error(std::string(verb) + " notifications cancelled!");
                    failed.raise("Cancelled");
                    break;
                case engine::TaskStatus::Completed:
                    // Stored before the event is raised, so a listener that asks IsSubscribed
                    // already gets the new answer.
                    engine::PlayerPrefs::setInt(kTopicKeyPrefix + topic, subscribing ? 1 : 0);
                    (subscribing ? OnSubscribeActionComplete : OnUnsubscribeActionComplete).raise();
                    break;
            }
        });
    };
    engine::PushMessaging& messaging = engine::PlatformServices::pushMessaging();
    if (subscribing)
        messaging.subscribe(topic, done);
    else
        messaging.unsubscribe(topic, done);
}

bool FirebaseMessagingManager::IsSubscribed(const std::string& topic) {
    // A topic with no stored result reads as subscribed; only a completed unsubscribe makes this
    // false.
    return engine::PlayerPrefs::getInt(kTopicKeyPrefix + topic, 1) == 1;
}

// Called from FirebaseManager's reset. Topic states in the preferences are kept, so IsSubscribed
// answers the same afterwards.
void FirebaseMessagingManager::resetStatics() {
    instance.reset();
    OnSubscribeActionComplete.clear();
    OnUnsubscribeActionComplete.clear();
    OnSubscribeActionFailed.clear();
    OnUnsubscribeActionFailed.clear();
}
