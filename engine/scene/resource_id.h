#pragma once
// Identities for renderable data (meshes, textures). GPU backends cache their
// objects by id and free them when the owner reports the id released; ids
// are never reused, so a stale cache entry can never alias a new resource.

#include <cstdint>
#include <vector>

namespace engine {

uint64_t newResourceId();
// Safe from any thread (physics may drop meshes on a worker).
void releaseResourceId(uint64_t id);
// The ids released since the last call; the render backend drains this once per frame.
std::vector<uint64_t> takeReleasedResourceIds();

}  // namespace engine
