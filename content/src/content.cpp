/*
 * Runs the registration functions of the content areas one after another, from quality levels and
 * scenes through pools to the templates. It keeps no state and returns no result, so a second call
 * would run each registration again.
 */
#include "content/src/content.h"

#include "content/src/menus/settings_layouts.h"
#include "content/src/pools.h"
#include "content/src/scene_main.h"
#include "content/src/scene_the_crazy.h"
#include "content/src/traffic/traffic.h"
#include "content/src/vehicles/bike_template.h"
#include "content/src/vehicles/car_template.h"
#include "content/src/vehicles/vehicle_catalogue.h"
#include "content/src/world/world_objects.h"
#include "content/src/world/world_packages.h"

void registerContent() {
    registerQualityLevels();
    registerSceneMain();
    registerSceneTheCrazy();
    registerPools();
    world_objects::registerWorldTemplates();
    world_packages::registerPackageTemplates();
    car_template::registerCarTemplates();
    bike_template::registerBikeTemplates();
    vehicle_catalogue::registerVehicleTemplates();
    traffic::registerTrafficTemplates();
}
