/*
 * Reads, writes, appends to and deletes files in one folder, each addressed by a plain name. Each
 * disk operation first gets its path from pathOf, so a refused name fails before a file is
 * touched. Whole-file text calls convert and hand over to the byte versions, while append writes
 * straight into the target. Failures come back as false or an empty optional, and those taking an
 * error pointer also put a reason there. The only state the calls share is the counter behind
 * temporary names.
 */
#include "engine/services/data_files.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "engine/core/log.h"
#include "engine/core/paths.h"

namespace engine {
namespace {

// Atomic because writes on several threads may draw numbers at once; each draw gets its own, so
// two writes never share a temporary file.
std::atomic<unsigned> g_tempCounter{0};

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

std::string quoted(std::string_view name) {
    // Keep the log line printable whatever the name holds.
    std::string out = "\"";
    // Only the first 80 bytes are shown, so a huge name cannot flood the log. A newline comes out
    // as \x0a and cannot start a forged line.
    for (unsigned char c : name.substr(0, 80)) {
        if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    if (name.size() > 80) out += "...";
    return out + "\"";
}

// One write call may take only part of the data, so this loops until size reaches 0. On false,
// errno still holds the cause for the caller to read.
bool writeAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            // A signal arrived before any byte was written; nothing is lost by trying again.
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

}  // namespace

bool DataFiles::isValidName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameLength) return false;
    // Two dots are refused anywhere, so "a..b" fails too. The temporary names in write rely on
    // that.
    if (name == "." || name.find("..") != std::string_view::npos) return false;
    for (unsigned char c : name) {
        if (c == '/' || c == '\\' || c == ':' || c < 0x20 || c == 0x7f) return false;
    }
    return true;
}

std::optional<std::filesystem::path> DataFiles::pathOf(std::string_view name) {
    if (!isValidName(name)) {
        Log::error("Refused data file name " + quoted(name) + ": it must be a plain name inside the data folder");
        return std::nullopt;
    }
    return Paths::dataDir() / std::string(name);
}

bool DataFiles::exists(std::string_view name) {
    auto path = pathOf(name);
    if (!path) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(*path, ec);
}

std::optional<std::vector<uint8_t>> DataFiles::read(std::string_view name, std::string* error) {
    auto path = pathOf(name);
    if (!path) {
        setError(error, "invalid file name");
        return std::nullopt;
    }
    std::error_code ec;
    auto size = std::filesystem::file_size(*path, ec);
    if (ec) {
        setError(error, ec.message());
        return std::nullopt;
    }
    if (size > kMaxReadBytes) {
        setError(error, "file too large");
        return std::nullopt;
    }
    FILE* f = std::fopen(path->c_str(), "rb");
    if (!f) {
        setError(error, std::strerror(errno));
        return std::nullopt;
    }
    // The size measured above fixes how much is read: a file that has shrunk since then fails the
    // length check below, and one that has grown yields only its first bytes.
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // An empty file is a success with no bytes; fread is skipped because an empty vector may have
    // a null data pointer.
    size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), f);
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed || got != bytes.size()) {
        setError(error, "read failed");
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::string> DataFiles::readText(std::string_view name, std::string* error) {
    auto bytes = read(name, error);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

bool DataFiles::write(std::string_view name, std::span<const uint8_t> bytes, std::string* error) {
    auto path = pathOf(name);
    if (!path) {
        setError(error, "invalid file name");
        return false;
    }
    std::error_code ec;
    // The result is not checked here, since a folder that could not be made shows up as a failure
    // of the open below.
    std::filesystem::create_directories(path->parent_path(), ec);

    // The temporary name cannot collide with a valid data file name: it holds "..".
    std::string tempName = std::string(name) + "..tmp-" + std::to_string(::getpid()) + "-" +
                           std::to_string(g_tempCounter.fetch_add(1));
    auto temp = path->parent_path() / tempName;
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        setError(error, std::strerror(errno));
        Log::error("Could not write data file " + quoted(name) + ": " + std::strerror(errno));
        return false;
    }
    bool ok = writeAll(fd, bytes.data(), bytes.size());
    // Kept at once because close and unlink can overwrite errno before the message is built. The
    // value matters only when ok is false.
    int savedErrno = errno;
    // The data must reach the disk before the rename; otherwise a crash could leave the new name
    // on a file with missing contents.
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        savedErrno = errno;
    }
    // close comes first in the condition so that the descriptor is released even after a failure,
    // while an earlier error keeps its place as the reported one.
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (ok && std::rename(temp.c_str(), path->c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        setError(error, std::strerror(savedErrno));
        Log::error("Could not write data file " + quoted(name) + ": " + std::strerror(savedErrno));
    }
    return ok;
}

bool DataFiles::writeText(std::string_view name, std::string_view text, std::string* error) {
    return write(name, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), error);
}

bool DataFiles::append(std::string_view name, std::string_view text, std::string* error) {
    auto path = pathOf(name);
    if (!path) {
        setError(error, "invalid file name");
        return false;
    }
    int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        setError(error, std::strerror(errno));
        return false;
    }
    bool ok = writeAll(fd, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    // errno is read before close, which could replace it.
    if (!ok) setError(error, std::strerror(errno));
    ::close(fd);
    return ok;
}

bool DataFiles::remove(std::string_view name) {
    auto path = pathOf(name);
    if (!path) return false;
    std::error_code ec;
    // False also when there was no such file, so a caller cannot tell that from a failed delete.
    return std::filesystem::remove(*path, ec);
}

}  // namespace engine
