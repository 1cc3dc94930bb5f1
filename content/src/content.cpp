#include "content/src/content.h"

#include "content/src/menus/settings_layouts.h"
#include "content/src/pools.h"
#include "content/src/scene_main.h"
#include "content/src/scene_the_crazy.h"
#include "content/src/vehicles/car_template.h"
#include "content/src/vehicles/vehicle_catalogue.h"

void registerContent() {
    registerQualityLevels();
    registerSceneMain();
    registerSceneTheCrazy();
    registerPools();
    car_template::registerCarTemplates();
    vehicle_catalogue::registerVehicleTemplates();
}
