#pragma once
// The interface engine backends (platform, physics, render, audio, ui...)
// implement to plug into the frame loop. Systems are registered with
// Engine::addSystem and called in registration order at each hook. Every
// hook has an empty default; implement only those the backend needs.
//
//   phase 1  platformEvents      poll the window and input; report focus,
//                                pause and quit through Application
//   phase 3b physicsStep         wheel queries and forces, then exactly one
//                                physics-library step of Time::fixedDeltaTime()
//   phase 3c contactCallbacks    trigger and collision enter/stay/exit
//   phase 7  render              cameras in depth order, then the immediate GUI
//   phase 9  endOfFrame          after deferred destroys, before the
//                                main-thread queue is drained
//
// A system must not keep raw pointers to scene objects across frames; keep
// Handle<T>, or have components register and unregister themselves in
// onEnable / onDisable.

namespace engine {

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual const char* name() const = 0;

    virtual void platformEvents() {}
    virtual void physicsStep(float fixedDeltaTime) {}
    virtual void contactCallbacks() {}
    virtual void render() {}
    virtual void endOfFrame() {}
    // Before a scene load destroys the old scene's objects.
    virtual void sceneUnloading() {}
    // Once, when the engine shuts down (after onApplicationQuit, before objects go).
    virtual void shutdown() {}
};

}  // namespace engine
