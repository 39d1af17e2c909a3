// These tests are about what a user who lacks the rights to a device file
// sees. Root is never refused by file permissions (CAP_DAC_OVERRIDE), and the
// test command runs as root, so the whole test program first becomes the
// unprivileged user "nobody", for good, before any test runs. Run by another
// user, it stays that user.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

void BecomeNobody() {
  uid_t uid = 65534;
  gid_t gid = 65534;
  if (const passwd* nobody = ::getpwnam("nobody")) {
    uid = nobody->pw_uid;
    gid = nobody->pw_gid;
  }
  if (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 ||
      ::setresuid(uid, uid, uid) != 0 || ::setuid(0) == 0) {
    std::perror("cannot give up root for the user nobody");
    std::exit(1);
  }
  // A change of user makes the process undumpable, which would keep the
  // sanitizers' leak check from looking at its own threads.
  ::prctl(PR_SET_DUMPABLE, 1);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (::geteuid() == 0) BecomeNobody();
  return RUN_ALL_TESTS();
}
