/*
 * Keeps render tests apart by resetting the engine, the render-related statics and console logging
 * both before and after a test. A test then builds its scene through the camera and primitive
 * helpers, which return raw pointers for further setup. Files it needs go into one temporary
 * directory per process, made on first use and removed in teardown.
 */
#pragma once
// Shared by the render tests: a clean engine and clean render statics per
// test, and small scenes built from primitives.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <unistd.h>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_system.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace render_test {

inline void resetRenderStatics() {
    engine::Input::resetStatics();
    engine::Screen::resetStatics();
    engine::Camera::resetStatics();
    engine::Light::resetStatics();
    engine::RenderSettings::resetStatics();
    engine::QualitySettings::resetStatics();
    engine::RenderSystem::resetStatics();
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::resetForTests();
        resetRenderStatics();
        engine::Log::setConsoleOutput(false);
    }
    void TearDown() override {
        engine::Engine::resetForTests();
        resetRenderStatics();
        engine::Log::setConsoleOutput(true);
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of teardown; a
        // directory that was never created is not an error either.
        std::filesystem::remove_all(tempDir(), ignored);
    }

    static std::filesystem::path tempDir() {
        // The process id keeps test processes running side by side out of each other's files.
        // Tests within one process share the path.
        return std::filesystem::temp_directory_path() / ("citydrive_render_test_" + std::to_string(::getpid()));
    }
    static std::filesystem::path tempFile(const std::string& name) {
        // Creates the directory on demand but not the file, so the caller still has to write it.
        std::filesystem::create_directories(tempDir());
        return tempDir() / name;
    }

    static engine::Camera* addCamera(const std::string& name, engine::Vector3 position, engine::Vector3 lookAt,
                                     bool main = true) {
        engine::GameObject* go = engine::GameObject::create(name);
        // Pass main as false for a second camera, so that only one carries the tag.
        if (main) go->setTag("MainCamera");
        go->transform()->setPosition(position);
        // Must follow setPosition, since the direction to the target depends on where the camera
        // stands.
        go->transform()->lookAt(lookAt);
        auto* cam = go->addComponent<engine::Camera>();
        cam->clearFlags = engine::CameraClearFlags::SolidColor;
        return cam;
    }

    static engine::GameObject* addPrimitive(engine::PrimitiveType type, engine::Vector3 position, engine::Color color,
                                            const std::string& shader = "Standard") {
        engine::GameObject* go = engine::Primitives::create(type);
        go->transform()->setPosition(position);
        // A new material per call, so recolouring one primitive leaves the others as they were.
        auto material = std::make_shared<engine::Material>(shader);
        material->setColor(color);
        go->getComponent<engine::MeshRenderer>()->setSharedMaterial(material);
        return go;
    }
};

}  // namespace render_test
