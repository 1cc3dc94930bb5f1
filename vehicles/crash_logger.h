#pragma once
// CrashLogger: a diagnostic aid, one per game and kept across scene loads.
// The car and motorbike layers report each restore and each hard motorbike
// crash; with useDebugLogging the report goes to the log, with useDebugBoxes
// a coloured box marks the spot. Reports closer together than their cooldown
// (restores 5 s, crashes 2 s, game time) are dropped.

#include <string>

#include "engine/math/vector3.h"
#include "engine/render/material.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class CrashLogger : public engine::ComponentOf<CrashLogger> {
public:
    // The live logger; made on first use ("CrashLogger_Instance").
    static CrashLogger* Instance();

    bool useDebugLogging = false;
    bool useDebugBoxes = false;
    float restoreCooldown = 5.0f;
    float crashCooldown = 2.0f;
    float minCrashMagnitude = 20.0f;
    float lastRestoreTime = 0.0f;
    float lastCrashTime = 0.0f;

    // Return whether the report was taken (not inside its cooldown).
    bool registerRestore(int mode, engine::Vector3 worldPosition, engine::Vector3 forward, engine::Vector3 up, bool isCar);
    bool registerCrash(int mode, engine::Vector3 worldPosition, engine::Vector3 forward, float magnitude);

    void awake() override;

    static void resetStatics();

private:
    void debugPosition(engine::Vector3 position, engine::Vector3 direction, float length, const engine::MaterialPtr& material);

    static engine::Handle<CrashLogger> instance_;
    static engine::MaterialPtr pink_, blue_, green_;
};
