/*
 * Plays the store service from a script: the setters fix the outcome, initialize reports it on the
 * callback thread, and readConfiguration gives either scripted text or the data folder's file. The
 * scripted values are kept under mutex_, which is never held while a handler runs.
 */
#include "engine/services/store_portal.h"

#include "engine/core/paths.h"
#include "engine/services/data_files.h"

namespace engine {

void ScriptedStorePortal::initialize(InitializedHandler onInitialized, FailedHandler onFailed) {
    bool succeeds;
    PortalUserInfo info;
    std::string error;
    std::chrono::milliseconds delay;
    {
        std::lock_guard lock(mutex_);
        ++initializeCalls_;
        // The outcome is copied now, so a later setSucceeds or setFails affects only later calls,
        // not one already waiting out its delay.
        succeeds = succeeds_;
        info = info_;
        error = error_;
        delay = delay_;
    }
    thread_.post(
        [=] {
            if (succeeds) {
                if (onInitialized) onInitialized(info);
            } else if (onFailed) {
                onFailed(error);
            }
        },
        delay);
}

std::string ScriptedStorePortal::configurationPath() const {
    return (Paths::dataDir() / kConfigurationFileName).string();
}

std::optional<std::string> ScriptedStorePortal::readConfiguration() const {
    {
        std::lock_guard lock(mutex_);
        // The separate flag is needed because an empty configuration_ can itself be scripted, to
        // act out a missing file.
        if (configurationScripted_) return configuration_;
    }
    if (!DataFiles::exists(kConfigurationFileName)) return std::nullopt;
    return DataFiles::readText(kConfigurationFileName);
}

void ScriptedStorePortal::setSucceeds(PortalUserInfo info, std::chrono::milliseconds delay) {
    std::lock_guard lock(mutex_);
    succeeds_ = true;
    info_ = std::move(info);
    delay_ = delay;
}

void ScriptedStorePortal::setFails(std::string error, std::chrono::milliseconds delay) {
    std::lock_guard lock(mutex_);
    succeeds_ = false;
    error_ = std::move(error);
    delay_ = delay;
}

void ScriptedStorePortal::setConfiguration(std::optional<std::string> text) {
    std::lock_guard lock(mutex_);
    configurationScripted_ = true;
    configuration_ = std::move(text);
}

int ScriptedStorePortal::initializeCalls() const {
    std::lock_guard lock(mutex_);
    return initializeCalls_;
}

}  // namespace engine
