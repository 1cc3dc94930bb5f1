#include "hud/tilt_quat.h"

engine::Handle<TiltQuat> TiltQuat::self;
