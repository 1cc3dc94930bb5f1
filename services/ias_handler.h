#pragma once
// IAS_Handler: one cross-promotion advert view, on a texture widget of a
// menu. It shows the advert its feed, slot and offset name once that
// advert's image is ready, reports one impression per assignment, and opens
// the advert's store page when clicked (through the URL opener's checks).
// It keeps showing its advert until a forced refresh (the game resuming)
// or until it is disabled, then picks again.
//
// IAS_Billboard: the in-world billboard placeholder; it shows no advert and
// only raises its flag once its update time has passed.

#include <string>

#include "engine/render/texture.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/ui/ui_texture.h"

class IAS_Handler : public engine::ComponentOf<IAS_Handler> {
public:
    IAS_Handler();

    // Scene settings.
    int jsonFileId = 0;
    int adTypeId = 1;  // the slot number
    int adOffset = 0;  // also the placement label: 0 main, otherwise the back screen

    engine::Handle<engine::UITexture> selfTexture;
    std::string activeUrl;
    std::string activePackageName;
    bool isTextureAssigned = false;

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    void OnClick();

private:
    void SetUp();

    int imageToken_ = 0;
    int forceToken_ = 0;
};

class IAS_Billboard : public engine::ComponentOf<IAS_Billboard> {
public:
    int bannerID = 2;
    bool backscreen_ad = false;
    float adUpdateTime = 120.0f;  // seconds of game time
    bool textureSet = false;
    float StoredLastBannerUpdateTime = 0.0f;
    bool pendingReset = false;

    void LoadTexture() {}
    void update() override;
};
