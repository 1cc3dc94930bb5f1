#pragma once
// Internal to engine/navigation: the cache file of a baked mesh.
//
// Layout (native byte order; the file never leaves the machine):
//   header: "CDNM", format version, cache key, mesh bounds, Detour mesh
//           parameters, tile count, FNV-1a checksum of the payload
//   payload: per tile, its byte size then the Detour tile blob.
// A file is used only when magic, version, key, checksum and every tile's
// own layout agree; anything else is reported and the mesh is baked again.

#include "engine/navigation/detail/nav_mesh_data.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace engine::navdetail {

constexpr std::uint32_t kCacheFormatVersion = 1;

enum class CacheLoad { Missing, Loaded, Corrupt, Stale };

// Fills data->mesh (and bounds) on Loaded; leaves data untouched otherwise.
CacheLoad loadCache(const std::filesystem::path& file, std::uint64_t key, NavMeshData& data, std::string& reason);

// Written to a temporary file and renamed over the old one, so a crash never
// leaves a half-written cache behind.
bool saveCache(const std::filesystem::path& file, std::uint64_t key, const NavMeshData& data, std::string& reason);

// Every change to a level's geometry leaves a file behind; keep the newest
// few (several scenes may each have one) and remove the rest.
constexpr int kMaxCacheFiles = 8;
void pruneCache(const std::filesystem::path& folder, const std::filesystem::path& keep);

}  // namespace engine::navdetail
