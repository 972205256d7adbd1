#include "own_files.h"

#include <sys/stat.h>

namespace sorvane::shell {

namespace {

mode_t users_umask = 022;

}  // namespace

void keep_own_files_private() { users_umask = umask(077); }

mode_t user_file_mode() { return 0666 & ~users_umask; }

UserUmask::UserUmask() : own_(umask(users_umask)) {}

UserUmask::~UserUmask() { umask(own_); }

}  // namespace sorvane::shell
