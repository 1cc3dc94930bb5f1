#pragma once
// Internal to engine/navigation (includes Detour): what a NavMesh owns.

#include "engine/navigation/nav_mesh_build_settings.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <mutex>

namespace engine::navdetail {

struct NavMeshData {
    // A path across the city visits a few hundred polygons; the node pool
    // bounds the search (a failed search on a big mesh touches every node).
    static constexpr int kQueryNodes = 32768;

    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    NavMeshBuildSettings settings;
    float bmin[3] = {0, 0, 0};
    float bmax[3] = {0, 0, 0};
    std::mutex mutex;  // the query object keeps search state between calls

    NavMeshData() = default;
    NavMeshData(const NavMeshData&) = delete;
    NavMeshData& operator=(const NavMeshData&) = delete;
    ~NavMeshData() {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }
    // Creates the query object once the mesh holds its tiles.
    bool initQuery() {
        query = dtAllocNavMeshQuery();
        return query && dtStatusSucceed(query->init(mesh, kQueryNodes));
    }
};

}  // namespace engine::navdetail
