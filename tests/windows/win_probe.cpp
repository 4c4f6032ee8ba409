// A helper process for the Windows tests of the OS layer and the link. Each mode is one
// thing another process does to us: show its command line, hold a transfer file open,
// wait, release a semaphore, lose its parent, or act as a master that vanishes.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "comm/comm_master.h"
#include "platform/platform.h"

using namespace lumvera;

namespace {

// args FILE WORD...: the words this process received, one a line, after their count.
int ShowArguments(int argc, char** argv) {
  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) return 2;
  std::fprintf(out, "%d\n", argc - 3);
  for (int i = 3; i < argc; ++i) std::fprintf(out, "%s\n", argv[i]);
  std::fclose(out);
  return 0;
}

// hold FILE READY GO: writes the first half of a transfer file, says so on READY, and
// finishes it only after GO.
int HoldTransferFile(char** argv) {
  PlatformSemaphore* ready = PlatformOpenSemaphore(argv[3]);
  PlatformSemaphore* go = PlatformOpenSemaphore(argv[4]);
  std::FILE* file = PlatformCreateTransferFile(argv[2]);
  if (ready == nullptr || go == nullptr || file == nullptr) return 2;
  std::fputs("first half\n", file);
  std::fflush(file);
  PlatformReleaseSemaphore(ready);
  if (!PlatformWaitSemaphore(go, nullptr, nullptr)) return 3;
  std::fputs("second half\n", file);
  std::fclose(file);
  PlatformCloseSemaphore(ready);
  PlatformCloseSemaphore(go);
  return 0;
}

// wait NAME: ends when NAME is released (or when killed).
int WaitFor(char** argv) {
  PlatformSemaphore* semaphore = PlatformOpenSemaphore(argv[2]);
  if (semaphore == nullptr) return 2;
  return PlatformWaitSemaphore(semaphore, nullptr, nullptr) ? 0 : 3;
}

// release NAME MILLISECONDS: releases NAME after the pause.
int ReleaseLater(char** argv) {
  PlatformSemaphore* semaphore = PlatformOpenSemaphore(argv[2]);
  if (semaphore == nullptr) return 2;
  PlatformSleep(std::atoi(argv[3]));
  PlatformReleaseSemaphore(semaphore);
  PlatformCloseSemaphore(semaphore);
  return 0;
}

// orphan SELF FILE READY: starts "watch FILE READY" and ends once the child has
// remembered us as its parent.
int LeaveAnOrphan(char** argv) {
  PlatformSemaphore* ready = PlatformOpenSemaphore(argv[4]);
  if (ready == nullptr) return 2;
  std::string command =
      std::string("\"") + argv[2] + "\" watch \"" + argv[3] + "\" " + argv[4] + "child";
  PlatformSemaphore* child_ready =
      PlatformCreateSemaphore((std::string(argv[4]) + "child").c_str(), 0);
  if (child_ready == nullptr || PlatformStartProcess(command.c_str()) <= 0) return 3;
  if (!PlatformWaitSemaphore(child_ready, nullptr, nullptr)) return 4;
  PlatformReleaseSemaphore(ready);
  return 0;
}

// watch FILE READY: remembers its parent, says so, and writes to FILE whether it saw the
// parent unchanged at first and changed later.
int WatchParent(char** argv) {
  PlatformRememberParent();
  const int unchanged_at_first = PlatformParentChanged() == 0;
  PlatformSemaphore* ready = PlatformOpenSemaphore(argv[3]);
  if (ready == nullptr) return 2;
  PlatformReleaseSemaphore(ready);
  int changed = 0;
  for (int i = 0; i < 2000 && !(changed = PlatformParentChanged()); ++i) PlatformSleep(10);
  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) return 3;
  std::fprintf(out, "%d %d\n", unchanged_at_first, changed);
  std::fclose(out);
  return 0;
}

// master ENV: a master that starts its field, takes one step, writes the field's
// process id to the standard output, and ends without telling the field.
int VanishingMaster(char** argv) {
  MasterLink link;
  if (CMAddProcess(link, argv[2]) != 0) return 2;
  CMBeginTransmission(link);
  CommModule modules[2] = {};
  modules[0].symbol[0] = 'E';
  modules[0].parameter_count = 1;
  modules[0].parameters[0] = {1.0f, 1};
  CMSendCommSymbol(link, 0, 0, modules, nullptr);
  CMEndTransmission(link, 0);
  std::uint32_t id = 0;
  CommModule answer{};
  const int answered = CMGetModule(link, 0, &id, &answer);
  std::printf("%ld\n", CMFieldProcessId(link, 0));
  std::fflush(stdout);
  // No CMCloseFields: the field must notice on its own.
  ExitProcess(answered == 1 ? 0 : 3);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 1;
  const std::string mode = argv[1];
  if (mode == "args") return ShowArguments(argc, argv);
  if (mode == "hold" && argc == 5) return HoldTransferFile(argv);
  if (mode == "wait") return WaitFor(argv);
  if (mode == "release" && argc == 4) return ReleaseLater(argv);
  if (mode == "orphan" && argc == 5) return LeaveAnOrphan(argv);
  if (mode == "watch" && argc == 4) return WatchParent(argv);
  if (mode == "master") return VanishingMaster(argv);
  return 1;
}
