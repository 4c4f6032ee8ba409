// The tablet layer on Windows: the WinTab library, loaded on first use and reached by ordinal,
// and the window services of user32. Translates between the service's records and ours.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstring>

#include "tablet/wintab.h"
#include "tablet/wintab_records_win32.h"

namespace {

static_assert(sizeof(WinTabPacket) == 32, "the packet of PEN_PACKET_DATA, read as it comes");

// Room for whatever a driver writes for one answer of WTInfoA, with a margin for drivers that
// write more than the records of wintab_records_win32.h.
union PlatformRecord {
  PlatformContext context;
  PlatformAxis axes[ORIENTATION_AXES];
  unsigned char bytes[1024];
};

using InfoFunction = UINT(WINAPI*)(UINT category, UINT index, LPVOID output);
using OpenFunction = void*(WINAPI*)(HWND window, LPVOID context, BOOL enable);
using CloseFunction = BOOL(WINAPI*)(void* context);
using PacketsGetFunction = int(WINAPI*)(void* context, int count, LPVOID packets);

struct WinTabImports {
  InfoFunction info;
  OpenFunction open;
  CloseFunction close;
  PacketsGetFunction packets_get;
};

template <typename Function>
Function Import(HMODULE module, WORD ordinal) {
  FARPROC address = GetProcAddress(module, MAKEINTRESOURCEA(ordinal));
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
}

// Loaded once and kept for the life of the process. All four functions or none: a library
// that lacks one counts as no service.
const WinTabImports& Imports() {
  static const WinTabImports imports = [] {
    WinTabImports found = {};
    HMODULE module = LoadLibraryA("Wintab32.dll");
    if (module == nullptr) return found;
    found.info = Import<InfoFunction>(module, 20);
    found.open = Import<OpenFunction>(module, 21);
    found.close = Import<CloseFunction>(module, 22);
    found.packets_get = Import<PacketsGetFunction>(module, 23);
    if (found.info == nullptr || found.open == nullptr || found.close == nullptr ||
        found.packets_get == nullptr) {
      FreeLibrary(module);
      return WinTabImports{};
    }
    return found;
  }();
  return imports;
}

// Copies the fields both context layouts carry, in either direction.
template <typename From, typename To>
void CarryContext(const From& from, To* to) {
  to->options = from.options;
  to->packet_data = from.packet_data;
  to->packet_mode = from.packet_mode;
  to->move_mask = from.move_mask;
  to->button_down_mask = from.button_down_mask;
  to->button_up_mask = from.button_up_mask;
  to->in_org_x = from.in_org_x;
  to->in_org_y = from.in_org_y;
  to->in_ext_x = from.in_ext_x;
  to->in_ext_y = from.in_ext_y;
  to->out_org_x = from.out_org_x;
  to->out_org_y = from.out_org_y;
  to->out_ext_x = from.out_ext_x;
  to->out_ext_y = from.out_ext_y;
}

unsigned WindowsInfo(unsigned category, unsigned index, void* output) {
  const WinTabImports& wintab = Imports();
  if (wintab.info == nullptr) return 0;
  if (output == nullptr) return wintab.info(category, index, nullptr);

  PlatformRecord record;
  std::memset(&record, 0, sizeof record);
  if (category == WTI_DEFCONTEXT && index == 0) {
    UINT size = wintab.info(category, index, record.bytes);
    if (size != 0) CarryContext(record.context, static_cast<WinTabContext*>(output));
    return size;
  }
  if (category == WTI_DEVICES &&
      (index == DVC_X || index == DVC_Y || index == DVC_NPRESSURE || index == DVC_ORIENTATION)) {
    UINT size = wintab.info(category, index, record.bytes);
    int count = index == DVC_ORIENTATION ? ORIENTATION_AXES : 1;
    auto* axes = static_cast<WinTabAxis*>(output);
    for (int i = 0; i < count; ++i) {
      axes[i] = {record.axes[i].minimum, record.axes[i].maximum, record.axes[i].resolution};
    }
    return size;
  }
  return 0;  // nothing else has a record on our side
}

// The context is built on a fresh copy of the default context, so that everything we do not
// carry keeps the service's defaults.
WinTabContextHandle WindowsOpen(WindowHandle window, WinTabContext* context, bool enable) {
  const WinTabImports& wintab = Imports();
  if (wintab.open == nullptr) return nullptr;
  PlatformRecord record;
  std::memset(&record, 0, sizeof record);
  if (wintab.info(WTI_DEFCONTEXT, 0, record.bytes) == 0) return nullptr;
  CarryContext(*context, &record.context);
  return wintab.open(static_cast<HWND>(window), record.bytes, enable ? TRUE : FALSE);
}

bool WindowsClose(WinTabContextHandle context) {
  const WinTabImports& wintab = Imports();
  if (wintab.close == nullptr || context == nullptr) return false;
  return wintab.close(context) != FALSE;
}

int WindowsPacketsGet(WinTabContextHandle context, int count, WinTabPacket* packets) {
  const WinTabImports& wintab = Imports();
  if (wintab.packets_get == nullptr || context == nullptr) return 0;
  return wintab.packets_get(context, count, packets);
}

int WindowsSystemMetrics(int index) { return ::GetSystemMetrics(index); }

bool WindowsScreenToClient(WindowHandle window, ScreenPoint* point) {
  POINT pt = {point->x, point->y};
  if (!::ScreenToClient(static_cast<HWND>(window), &pt)) return false;
  point->x = pt.x;
  point->y = pt.y;
  return true;
}

}  // namespace

WinTabService wintab_service = {WindowsInfo,       WindowsOpen,          WindowsClose,
                                WindowsPacketsGet, WindowsSystemMetrics, WindowsScreenToClient};
