#pragma once

// setenv and unsetenv, which the tests use to point the program at their own
// folders, in the C runtime's words (force-included into every test here);
// mkfifo, which Windows has not, fails (those cases are left out of the run).

#include <cerrno>
#include <cstdlib>
#include <sys/types.h>

inline int setenv(const char* name, const char* value, int overwrite) {
    if (!overwrite && std::getenv(name))
        return 0;
    return _putenv_s(name, value);
}

inline int unsetenv(const char* name) {
    return _putenv_s(name, "");
}

template <typename Path> inline int mkfifo(const Path*, int) {
    errno = ENOSYS;
    return -1;
}
