// Put in front of the game with LD_PRELOAD: counts the syncs the process asks
// of the kernel (fsync, fdatasync), once the file LUDO_SYNC_MARK exists, and
// - with LUDO_SYNC_COUNT=FILE writes the count so far into FILE at each one;
// - with LUDO_KILL_AT_SYNC=N kills the process with SIGKILL right after the
//   Nth has returned: the moment just after a write became durable.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int counted;

static void after_sync(void) {
    const char* mark = getenv("LUDO_SYNC_MARK");
    if (!mark || access(mark, F_OK) != 0) return;
    ++counted;
    const char* count_file = getenv("LUDO_SYNC_COUNT");
    if (count_file) {
        int fd = open(count_file, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            char buf[32];
            int n = snprintf(buf, sizeof buf, "%d\n", counted);
            if (write(fd, buf, (size_t)n) != n) { /* the count is for the test to read; nothing to do */ }
            close(fd);
        }
    }
    const char* kill_at = getenv("LUDO_KILL_AT_SYNC");
    if (kill_at && atoi(kill_at) == counted) kill(getpid(), SIGKILL);
}

int fsync(int fd) {
    static int (*real)(int);
    if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    int rc = real(fd);
    after_sync();
    return rc;
}

int fdatasync(int fd) {
    static int (*real)(int);
    if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fdatasync");
    int rc = real(fd);
    after_sync();
    return rc;
}
