/*
 * Runs a program to its end in a forked child, collects what it writes to standard output and
 * error through one pipe, and returns that text with the exit code.
 */
#include "tests/support/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>

namespace citydrive_test {

ProcessRun runProgram(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    std::vector<std::string> argStore = args, envStore = env;
    std::vector<char*> argv;
    for (std::string& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    int pipeFds[2];
    if (args.empty() || pipe(pipeFds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        for (std::string& e : envStore) putenv(e.data());
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent's write end must be closed, or read() would never see the end of the output.
    close(pipeFds[1]);
    ProcessRun result;
    if (pid < 0) {
        close(pipeFds[0]);
        return result;
    }
    std::array<char, 4096> buffer;
    ssize_t n;
    while ((n = read(pipeFds[0], buffer.data(), buffer.size())) > 0) result.output.append(buffer.data(), size_t(n));
    close(pipeFds[0]);
    int status = 0;
    // Waiting comes after reading, since a child with much output would block on a full pipe.
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace citydrive_test
