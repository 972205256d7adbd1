#pragma once

#include <sys/types.h>

namespace sorvane::shell {

// The program's own files are its user's alone: from the start the process, and with it the web
// view's processes it starts, creates files under umask 077. What it writes for the user elsewhere
// (a backup in a chosen folder, a download) and the programs it opens get the user's umask back.
void keep_own_files_private();

// The permissions of a new file under the user's own umask.
mode_t user_file_mode();

// While alive, the process creates files under the user's umask again: only for the moment of
// starting another program, on the GTK thread, which also starts the web view's processes.
class UserUmask {
 public:
  UserUmask();
  ~UserUmask();
  UserUmask(const UserUmask&) = delete;
  UserUmask& operator=(const UserUmask&) = delete;

 private:
  mode_t own_;
};

}  // namespace sorvane::shell
