#pragma once
// Puts a store where the game may not write it, for tests that check what
// happens then: a small tmpfs (to fill up, or to make read-only), a child
// process with a file-size limit, or a child process that cannot bypass file
// permissions. Root bypasses permissions, so as root the child drops to the
// unprivileged "nobody" user; where none of this is possible (no mount
// rights, no user to drop to), the caller skips with the reason.

#include <grp.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace store_conditions {

// The user an unprivileged child runs as.
inline uid_t workerUid() { return ::geteuid() == 0 ? uid_t(65534) : ::geteuid(); }
inline gid_t workerGid() { return ::geteuid() == 0 ? gid_t(65534) : ::getegid(); }

// Hands a file or folder to the worker user (as root; otherwise it is ours already).
inline void giveToWorker(const std::filesystem::path& p) {
    if (::geteuid() == 0 && ::chown(p.c_str(), workerUid(), workerGid()) != 0) {
        // Left to the caller's checks: the child then sees a permission error.
    }
}

struct ChildLimits {
    bool unprivileged = false;   // as the worker user
    long fileSizeLimit = -1;     // RLIMIT_FSIZE in bytes, when >= 0
};

// Runs `body` in a child process under `limits`. The body returns the text of
// its failed checks (empty when all held); a child that could not take on the
// limits reports that with `cannot` set, and the caller skips.
struct ChildResult {
    std::string failures;
    std::string cannot;
};

inline ChildResult runInChild(const ChildLimits& limits, const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return {"", "no pipe"};
    const pid_t pid = ::fork();
    if (pid < 0) return {"", "no fork"};
    if (pid == 0) {
        ::close(fds[0]);
        auto reply = [&](char tag, const std::string& text) {
            std::string out = tag + text;
            ssize_t ignored = ::write(fds[1], out.data(), out.size());
            (void)ignored;
            ::_exit(0);
        };
        if (limits.fileSizeLimit >= 0) {
            ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
            rlimit lim{rlim_t(limits.fileSizeLimit), rlim_t(limits.fileSizeLimit)};
            if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) reply('!', std::string("setrlimit: ") + std::strerror(errno));
        }
        if (limits.unprivileged && ::geteuid() == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(workerGid()) != 0 || ::setuid(workerUid()) != 0)
                reply('!', std::string("cannot drop to an unprivileged user: ") + std::strerror(errno));
        }
        reply('=', body());
    }
    ::close(fds[1]);
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) text.append(buf, size_t(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (text.empty()) return {"child died (status " + std::to_string(status) + ")", ""};
    if (text[0] == '!') return {"", text.substr(1)};
    return {text.substr(1), ""};
}

// A tmpfs of `bytes` mounted at `where` (made if missing), unmounted on
// destruction. mounted() is false where the test may not mount.
class SmallTmpfs {
public:
    SmallTmpfs(const std::filesystem::path& where, size_t bytes) : where_(where) {
        std::error_code ec;
        std::filesystem::create_directories(where_, ec);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (::mount("tmpfs", where_.c_str(), "tmpfs", 0, options.c_str()) == 0)
            mounted_ = true;
        else
            why_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    }
    ~SmallTmpfs() {
        if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    const std::filesystem::path& path() const { return where_; }
    bool remount(bool readOnly) {
        return ::mount("tmpfs", where_.c_str(), "tmpfs", MS_REMOUNT | (readOnly ? MS_RDONLY : 0), nullptr) == 0;
    }

private:
    std::filesystem::path where_;
    bool mounted_ = false;
    std::string why_;
};

// Writes filler into `dir` until the disk says it is full.
inline void fill(const std::filesystem::path& dir) {
    FILE* f = std::fopen((dir / "filler").c_str(), "wb");
    if (!f) return;
    char block[4096] = {};
    while (std::fwrite(block, 1, sizeof block, f) == sizeof block && std::fflush(f) == 0) {
    }
    // The last partial block may still fit a few bytes.
    while (std::fwrite(block, 1, 1, f) == 1 && std::fflush(f) == 0) {
    }
    std::fclose(f);
}

}  // namespace store_conditions
