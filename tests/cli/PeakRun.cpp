// SPDX-License-Identifier: GPL-3.0-or-later
// peak_run RESULT PROGRAM [ARGUMENT...]: runs PROGRAM, its output thrown
// away, and writes "<exit status> <peak resident KiB>" to RESULT.
//
// A process's peak counts the memory of the one it was started from (Linux
// carries it over at exec), so a test that has grown cannot measure its
// child itself; this small program starts it instead.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    const pid_t pid = fork();
    if (pid < 0)
        return 2;
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execv(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status))
        return 2;
    FILE* result = std::fopen(argv[1], "w");
    if (!result)
        return 2;
    std::fprintf(result, "%d %ld\n", WEXITSTATUS(status), usage.ru_maxrss);
    return std::fclose(result) == 0 ? 0 : 2;
}
