#include "vehicles/cam_smooth_follow.h"

engine::Handle<engine::Rigidbody> CamSmoothFollow::rigidBodyOverride;
