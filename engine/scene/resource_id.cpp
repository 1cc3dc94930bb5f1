#include "engine/scene/resource_id.h"

#include <atomic>
#include <mutex>

namespace engine {
namespace {
std::atomic<uint64_t> nextId{1};
std::mutex releasedMutex;
// Never destroyed: textures and meshes held in function statics release their
// ids during static destruction, after an ordinary static would be gone.
std::vector<uint64_t>& released() {
    static auto* ids = new std::vector<uint64_t>;
    return *ids;
}
}  // namespace

uint64_t newResourceId() { return nextId.fetch_add(1); }

void releaseResourceId(uint64_t id) {
    std::lock_guard lock(releasedMutex);
    released().push_back(id);
}

std::vector<uint64_t> takeReleasedResourceIds() {
    std::lock_guard lock(releasedMutex);
    std::vector<uint64_t> out;
    out.swap(released());
    return out;
}

}  // namespace engine
