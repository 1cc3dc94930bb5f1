#pragma once
// FirebaseManager: starts the analytics, crash-report and messaging SDK
// (PlatformServices::serviceSdk()), keeps the player's persistent user id,
// and holds the gate every analytics call passes: until the SDK is ready,
// calls are parked in a class-wide queue and replayed in order one frame
// after the ready event. It adds the analytics wrapper and the messaging
// manager to its object when created; engine::MainThreadQueue carries every
// SDK callback to the main thread.
//
// FirebaseMessagingManager subscribes the device to push topics
// ("REMOTE_CONFIG" once the SDK is ready) and hears the messaging SDK's token
// and message callbacks.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/services/push_messaging.h"
#include "services/service_event.h"

class FirebaseAnalyticsManager;
class FirebaseMessagingManager;

class FirebaseManager : public engine::ComponentOf<FirebaseManager> {
public:
    static engine::Handle<FirebaseManager> instance;

    // Verbose SDK log, the reserved-name check and extra log lines.
    bool debugMode = false;
    std::string uniqueGameIdentifier = "unique_game_id";

    // The persistent user id, a GUID in its 36-character lower-case form.
    const std::string& persistantUserId() const { return persistantUserId_; }
    // The user id was made in this run.
    bool isFirstSession() const { return isFirstSession_; }
    FirebaseAnalyticsManager* analyticsManager() const;
    FirebaseMessagingManager* messagingManager() const;

    // Set (release) once the dependency check succeeds; read with acquire.
    static bool IsInitialised();
    // Raised on the main thread when the SDK is ready.
    static ServiceEvent<> OnFirebaseInitialised;
    // Raised on the main thread when start-up has finished, well or not.
    static ServiceEvent<> OnFirebaseInitialisationDone;

    // Parks a call until the SDK is ready. If it never gets ready the queue
    // would grow for the whole run: past kMaxParkedCalls the oldest call is
    // dropped (logged once).
    static constexpr size_t kMaxParkedCalls = 1000;
    static void AddToInitialiseQueue(std::function<void()> function);
    static size_t parkedCallCount();

    // Whole seconds since 1970-01-01 UTC.
    int64_t GetTimestamp() const;
    std::string GetPathFriendlyIdentifier() const;

    // 36 characters, 8-4-4-4-12 lower-case hexadecimal digits.
    static bool isGuid(std::string_view text);
    // A random (version 4) GUID from the system's random source: never the
    // game's seeded random, which would give every seeded run the same id.
    static std::string newGuid();

    void awake() override;
    void start() override;
    void onDestroy() override;

    static void resetStatics();

private:
    void FirebaseInitialised();
    template <class T>
    T* AddComponentIfNotAlreadyAdded();

    std::string persistantUserId_;
    bool isFirstSession_ = false;
    std::chrono::system_clock::time_point epochStart_;
    engine::Handle<FirebaseAnalyticsManager> analyticsManager_;
    engine::Handle<FirebaseMessagingManager> messagingManager_;
    int readyToken_ = 0;
};

class FirebaseMessagingManager : public engine::ComponentOf<FirebaseMessagingManager> {
public:
    static engine::Handle<FirebaseMessagingManager> instance;

    // The last registration token delivered (never logged).
    const std::string& registrationToken() const { return registrationToken_; }

    static ServiceEvent<> OnSubscribeActionComplete;
    static ServiceEvent<> OnUnsubscribeActionComplete;
    static ServiceEvent<const std::string&> OnSubscribeActionFailed;
    static ServiceEvent<const std::string&> OnUnsubscribeActionFailed;

    // Parked while the SDK is not ready.
    static void Subscribe(const std::string& topic);
    static void Unsubscribe(const std::string& topic);
    // A topic never subscribed or unsubscribed counts as subscribed.
    static bool IsSubscribed(const std::string& topic);

    // The messaging SDK's callbacks, on the main thread.
    void TokenReceived(const std::string& token);
    void MessageReceived(const engine::PushMessage& message);

    void awake() override;
    void onDestroy() override;

    static void resetStatics();

private:
    static void changeTopic(const std::string& topic, bool subscribing);

    std::string registrationToken_;
    int readyToken_ = 0;
};
