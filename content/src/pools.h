#pragma once
// The templates of the pooled objects, registered by their pool names.

void registerPools();
