#include "vehicles/car_main.h"

engine::Handle<CarMain> CarMain::Instance;
bool CarMain::accelerometerControls = true;
