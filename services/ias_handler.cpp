#include "services/ias_handler.h"

#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/services/platform_services.h"
#include "engine/services/toasts.h"
#include "services/ias_manager.h"
#include "services/jar_loader.h"

IAS_Handler::IAS_Handler() { onMessage("onClick", &IAS_Handler::OnClick); }

void IAS_Handler::awake() { selfTexture = gameObject()->getComponent<engine::UITexture>(); }

void IAS_Handler::onEnable() {
    engine::Handle<IAS_Handler> self(this);
    imageToken_ = IAS_Manager::OnIASImageDownloaded.subscribe([self] {
        if (self) self->SetUp();
    });
    forceToken_ = IAS_Manager::OnForceChangeWanted.subscribe([self] {
        if (!self) return;
        self->isTextureAssigned = false;
        self->SetUp();
    });
    SetUp();
}

void IAS_Handler::onDisable() {
    IAS_Manager::OnIASImageDownloaded.unsubscribe(imageToken_);
    IAS_Manager::OnForceChangeWanted.unsubscribe(forceToken_);
    isTextureAssigned = false;
}

void IAS_Handler::SetUp() {
    if (isTextureAssigned) return;
    // Until the next advert is ready the view keeps the image and link it had.
    if (!IAS_Manager::IsAdReady(jsonFileId, adTypeId, adOffset)) return;
    engine::TexturePtr texture = IAS_Manager::GetAdTexture(jsonFileId, adTypeId, adOffset);
    activeUrl = IAS_Manager::GetAdURL(jsonFileId, adTypeId, adOffset);
    activePackageName = IAS_Manager::GetAdPackageName(jsonFileId, adTypeId, adOffset);
    if (selfTexture) {
        selfTexture->setTexture(texture);
        selfTexture->setColor(engine::Color::white);
    }
    isTextureAssigned = true;
    IAS_Manager::OnImpression(activePackageName, adOffset != 0);
}

void IAS_Handler::OnClick() {
    if (!selfTexture || activeUrl.empty()) return;
    // A link the opener refuses (not http/https, a host off the list) is not
    // opened and not counted as a click.
    if (!engine::PlatformServices::urlOpener().openUrl(activeUrl)) return;
    IAS_Manager::OnClick(activePackageName, adOffset != 0);
    // On a phone the store app takes over; on the desktop the player is told.
    if (!JarLoader::HasPlugin()) engine::Toasts::show("Opening " + activePackageName + " in the store");
}

void IAS_Billboard::update() {
    if (!IAS_Manager::Instance || pendingReset) return;
    if (engine::Time::time() > StoredLastBannerUpdateTime + adUpdateTime) pendingReset = true;
}
