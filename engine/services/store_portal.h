#pragma once
// The distribution portal's store service: initialise with a listener that
// hears success (with the user's information) or failure (with a reason), on
// a thread of the service's own; and the configuration file the portal's
// tools place in the data folder when they repackage the build.

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "engine/services/sdk_callback_thread.h"

namespace engine {

struct PortalUserInfo {
    std::string channel;
    std::string userId;
    std::string userLoginToken;
};

class StorePortal {
public:
    using InitializedHandler = std::function<void(const PortalUserInfo& userInfo)>;
    using FailedHandler = std::function<void(const std::string& error)>;

    virtual ~StorePortal() = default;
    virtual void initialize(InitializedHandler onInitialized, FailedHandler onFailed) = 0;
    // Where the configuration file is looked for (for the missing-file message).
    virtual std::string configurationPath() const = 0;
    // The configuration file's text, or nullopt when it is missing or unreadable.
    virtual std::optional<std::string> readConfiguration() const = 0;
};

class ScriptedStorePortal : public StorePortal {
public:
    // A flat file in the data folder stands in for the portal's nested location.
    static constexpr const char* kConfigurationFileName = "store_portal_config.json";

    void initialize(InitializedHandler onInitialized, FailedHandler onFailed) override;
    std::string configurationPath() const override;
    std::optional<std::string> readConfiguration() const override;

    SdkCallbackThread& callbackThread() { return thread_; }
    void setSucceeds(PortalUserInfo info, std::chrono::milliseconds delay = {});
    void setFails(std::string error, std::chrono::milliseconds delay = {});
    // Overrides the file: a text, or nullopt for "missing". Unset: the data folder's file.
    void setConfiguration(std::optional<std::string> text);
    int initializeCalls() const;

private:
    mutable std::mutex mutex_;
    bool succeeds_ = true;
    PortalUserInfo info_;
    std::string error_;
    std::chrono::milliseconds delay_{0};
    bool configurationScripted_ = false;
    std::optional<std::string> configuration_;
    int initializeCalls_ = 0;
    SdkCallbackThread thread_{"store-portal"};
};

}  // namespace engine
