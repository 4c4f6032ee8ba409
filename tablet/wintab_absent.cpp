// The tablet layer on systems without WinTab: no service is ever there, so Quivra's Open
// reports no tablet and nothing else is reached.
#include "tablet/wintab.h"

namespace {

unsigned AbsentInfo(unsigned, unsigned, void*) { return 0; }

WinTabContextHandle AbsentOpen(WindowHandle, WinTabContext*, bool) { return nullptr; }

bool AbsentClose(WinTabContextHandle) { return false; }

int AbsentPacketsGet(WinTabContextHandle, int, WinTabPacket*) { return 0; }

int AbsentSystemMetrics(int) { return 0; }

bool AbsentScreenToClient(WindowHandle, ScreenPoint*) { return false; }

}  // namespace

WinTabService wintab_service = {AbsentInfo,       AbsentOpen,          AbsentClose,
                                AbsentPacketsGet, AbsentSystemMetrics, AbsentScreenToClient};
