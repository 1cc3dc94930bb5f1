/*
 * Defines the static handle that awake() sets and resetStatics() clears.
 */
#include "vehicles/garage_camera.h"

engine::Handle<GarageCamera> GarageCamera::self;
