#include "vehicles/bike_control.h"

engine::Handle<BikeControl> BikeControl::Instance;
