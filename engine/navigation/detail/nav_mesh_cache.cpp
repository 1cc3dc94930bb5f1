/*
 * Stores a built Detour navigation mesh on disk and restores it, so it can be reused while its key
 * still matches. A file is one fixed header followed by the tiles, each as a 32-bit size and then
 * Detour's raw blob. loadCache checks the file step by step, builds a separate mesh and replaces
 * the caller's only once everything has passed. saveCache writes the same layout through a
 * temporary file, and pruneCache limits how many old files stay in the folder.
 */
#include "engine/navigation/detail/nav_mesh_cache.h"

#include "engine/navigation/detail/hash.h"

#include <DetourAlloc.h>

#include <cmath>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <system_error>
#include <vector>

namespace engine::navdetail {
namespace {

constexpr char kMagic[4] = {'C', 'D', 'N', 'M'};
// Bounds the tile count taken from a file before Detour allocates its tile table from it.
constexpr int kMaxTiles = 1 << 14;

// Copied to and from the file as raw memory, so field order, types and byte order are the format.
// The checksum covers the bytes after the header, not these fields. Any change here needs a new
// kCacheFormatVersion.
struct Header {
    char magic[4];
    std::uint32_t version;
    std::uint64_t key;
    float bmin[3];
    float bmax[3];
    float orig[3];
    float tileWidth;
    float tileHeight;
    std::int32_t maxTiles;
    std::int32_t maxPolys;
    std::int32_t tileCount;
    std::uint64_t checksum;
};

// The fields before checksum take 72 bytes, already a multiple of 8, so no padding creeps in.
static_assert(sizeof(Header) == 80, "the cache header layout is part of the file format");

// Rounds up to a multiple of 4, as Detour pads each section: 13 becomes 16 and 16 stays 16.
int align4(long long x) { return static_cast<int>((x + 3) & ~3LL); }

// The blob size Detour's own layout implies for this header. addTile trusts
// the counts, so a blob that disagrees would be read past its end.
bool tileLayoutMatches(const unsigned char* data, int size) {
    if (size < static_cast<int>(sizeof(dtMeshHeader))) return false;
    // Copied out because a blob can start at any offset in the file buffer, not necessarily one
    // aligned for the struct.
    dtMeshHeader h;
    std::memcpy(&h, data, sizeof(h));
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return false;
    const int counts[] = {h.vertCount, h.polyCount, h.maxLinkCount, h.detailMeshCount, h.detailVertCount,
                          h.detailTriCount, h.bvNodeCount, h.offMeshConCount};
    // The upper limit also keeps each section's size within the int that align4 returns.
    for (int c : counts)
        if (c < 0 || c > (1 << 24)) return false;
    long long expected = align4(sizeof(dtMeshHeader));
    expected += align4(12LL * h.vertCount);
    expected += align4(static_cast<long long>(sizeof(dtPoly)) * h.polyCount);
    expected += align4(static_cast<long long>(sizeof(dtLink)) * h.maxLinkCount);
    expected += align4(static_cast<long long>(sizeof(dtPolyDetail)) * h.detailMeshCount);
    expected += align4(12LL * h.detailVertCount);
    expected += align4(4LL * h.detailTriCount);
    expected += align4(static_cast<long long>(sizeof(dtBVNode)) * h.bvNodeCount);
    expected += align4(static_cast<long long>(sizeof(dtOffMeshConnection)) * h.offMeshConCount);
    return expected == size;
}

bool finiteAll(const float* v, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

}  // namespace

// Sets reason for Stale and Corrupt, but not for Missing. Until the final swap no failure touches
// data, so the caller keeps the mesh it had.
CacheLoad loadCache(const std::filesystem::path& file, std::uint64_t key, NavMeshData& data, std::string& reason) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return CacheLoad::Missing;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        reason = "unreadable";
        return CacheLoad::Corrupt;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < sizeof(Header)) {
        reason = "shorter than its header";
        return CacheLoad::Corrupt;
    }
    Header h;
    std::memcpy(&h, bytes.data(), sizeof(h));
    if (std::memcmp(h.magic, kMagic, sizeof(kMagic)) != 0) {
        reason = "not a navigation cache";
        return CacheLoad::Corrupt;
    }
    // Checked before the remaining fields, since their meaning depends on the version. An old
    // version or another key is Stale rather than Corrupt: the file is simply out of date.
    if (h.version != kCacheFormatVersion) {
        reason = "format version " + std::to_string(h.version);
        return CacheLoad::Stale;
    }
    if (h.key != key) {
        reason = "written for other geometry";
        return CacheLoad::Stale;
    }
    Fnv1a sum;
    sum.bytes(bytes.data() + sizeof(Header), bytes.size() - sizeof(Header));
    if (sum.value() != h.checksum) {
        reason = "checksum mismatch";
        return CacheLoad::Corrupt;
    }
    // The sizes are tested as !(x > 0) so that NaN is rejected too; x <= 0 would let it through.
    if (h.maxTiles <= 0 || h.maxTiles > kMaxTiles || h.maxPolys <= 0 || h.tileCount < 0 || h.tileCount > h.maxTiles ||
        !finiteAll(h.orig, 3) || !finiteAll(h.bmin, 3) || !finiteAll(h.bmax, 3) || !(h.tileWidth > 0) ||
        !(h.tileHeight > 0)) {
        reason = "bad mesh parameters";
        return CacheLoad::Corrupt;
    }

    dtNavMeshParams params;
    std::memset(&params, 0, sizeof(params));
    std::memcpy(params.orig, h.orig, sizeof(params.orig));
    params.tileWidth = h.tileWidth;
    params.tileHeight = h.tileHeight;
    params.maxTiles = h.maxTiles;
    params.maxPolys = h.maxPolys;
    dtNavMesh* mesh = dtAllocNavMesh();
    if (!mesh || dtStatusFailed(mesh->init(&params))) {
        // Accepts null, so a failed allocation and a failed init share this path.
        dtFreeNavMesh(mesh);
        reason = "bad mesh parameters";
        return CacheLoad::Corrupt;
    }

    size_t at = sizeof(Header);
    for (int t = 0; t < h.tileCount; ++t) {
        std::int32_t size = 0;
        // The offset never passes the end of the buffer, so this unsigned subtraction can't wrap
        // around.
        if (bytes.size() - at < sizeof(size)) {
            reason = "truncated";
            dtFreeNavMesh(mesh);
            return CacheLoad::Corrupt;
        }
        std::memcpy(&size, bytes.data() + at, sizeof(size));
        at += sizeof(size);
        if (size <= 0 || static_cast<size_t>(size) > bytes.size() - at ||
            !tileLayoutMatches(reinterpret_cast<const unsigned char*>(bytes.data() + at), size)) {
            reason = "bad tile " + std::to_string(t);
            dtFreeNavMesh(mesh);
            return CacheLoad::Corrupt;
        }
        // Each tile gets its own dtAlloc copy, because the file buffer dies on return and
        // DT_TILE_FREE_DATA makes the mesh release the blob with dtFree.
        auto* blob = static_cast<unsigned char*>(dtAlloc(static_cast<size_t>(size), DT_ALLOC_PERM));
        std::memcpy(blob, bytes.data() + at, static_cast<size_t>(size));
        at += static_cast<size_t>(size);
        if (dtStatusFailed(mesh->addTile(blob, size, DT_TILE_FREE_DATA, 0, nullptr))) {
            // Detour takes ownership only when addTile succeeds, so this blob is freed here;
            // freeing the mesh releases the tiles added earlier.
            dtFree(blob);
            reason = "bad tile " + std::to_string(t);
            dtFreeNavMesh(mesh);
            return CacheLoad::Corrupt;
        }
    }
    // The tiles must use up the file exactly; leftovers mean that tileCount and the contents
    // disagree.
    if (at != bytes.size()) {
        reason = "trailing bytes";
        dtFreeNavMesh(mesh);
        return CacheLoad::Corrupt;
    }

    // From here on data owns the new mesh, and the old one is released first so it doesn't leak.
    dtFreeNavMesh(data.mesh);
    data.mesh = mesh;
    std::memcpy(data.bmin, h.bmin, sizeof(data.bmin));
    std::memcpy(data.bmax, h.bmax, sizeof(data.bmax));
    return CacheLoad::Loaded;
}

// Needs a non-null data.mesh. On failure it returns false with a reason, and an existing cache
// file is left in place.
bool saveCache(const std::filesystem::path& file, std::uint64_t key, const NavMeshData& data, std::string& reason) {
    const dtNavMesh* mesh = data.mesh;
    std::vector<char> payload;
    std::int32_t tileCount = 0;
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh->getTile(i);
        // Slots can be empty, so tiles are counted as they are written; maxTiles is the capacity,
        // not the count.
        if (!tile || !tile->header || !tile->data || tile->dataSize <= 0) continue;
        const std::int32_t size = tile->dataSize;
        const char* sizeBytes = reinterpret_cast<const char*>(&size);
        payload.insert(payload.end(), sizeBytes, sizeBytes + sizeof(size));
        const char* blob = reinterpret_cast<const char*>(tile->data);
        payload.insert(payload.end(), blob, blob + size);
        ++tileCount;
    }

    Header h;
    std::memset(&h, 0, sizeof(h));
    std::memcpy(h.magic, kMagic, sizeof(kMagic));
    h.version = kCacheFormatVersion;
    h.key = key;
    std::memcpy(h.bmin, data.bmin, sizeof(h.bmin));
    std::memcpy(h.bmax, data.bmax, sizeof(h.bmax));
    const dtNavMeshParams* params = mesh->getParams();
    std::memcpy(h.orig, params->orig, sizeof(h.orig));
    h.tileWidth = params->tileWidth;
    h.tileHeight = params->tileHeight;
    h.maxTiles = params->maxTiles;
    h.maxPolys = params->maxPolys;
    h.tileCount = tileCount;
    Fnv1a sum;
    sum.bytes(payload.data(), payload.size());
    h.checksum = sum.value();

    std::error_code ec;
    // An error here isn't checked, because a missing folder makes the write below fail anyway.
    std::filesystem::create_directories(file.parent_path(), ec);
    std::filesystem::path tmp = file;
    tmp += ".tmp";
    {
        // The inner scope closes the stream before the rename, which Windows may refuse for an
        // open file.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&h), sizeof(h));
        out.write(payload.data(), static_cast<std::streamsize>(payload.size()));
        // Pushes buffered bytes out first, so that a full disk shows up in the test below.
        out.flush();
        if (!out) {
            reason = "write failed";
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    // Renaming last means a reader finds the old file or the complete new one, not a half-written
    // one.
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        // Read before the removal below, which overwrites ec.
        reason = ec.message();
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

void pruneCache(const std::filesystem::path& folder, const std::filesystem::path& keep) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<std::pair<fs::file_time_type, fs::path>> files;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        const std::string name = p.filename().string();
        // Leaves other files alone, including temporaries, whose extension is .tmp. The comparison
        // with keep goes by path text, so keep must be spelled as the folder listing spells it.
        if (name.rfind("navmesh-", 0) != 0 || p.extension() != ".bin" || p == keep) continue;
        // If the time can't be read, the file gets the minimum time and sorts as the oldest.
        files.emplace_back(fs::last_write_time(p, ec), p);
    }
    if (static_cast<int>(files.size()) < kMaxCacheFiles) return;
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // Files are sorted newest first, and one place is reserved for keep. With a limit of 4 and six
    // other files, indexes 3 to 5 are removed and three stay beside keep.
    for (size_t i = kMaxCacheFiles - 1; i < files.size(); ++i) fs::remove(files[i].second, ec);
}

}  // namespace engine::navdetail
