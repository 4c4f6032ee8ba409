// Our own thin layer over the WinTab tablet service and the two window services Quivra needs:
// the few records and fields Quivra reads or sets, and a replaceable table of the six operations.
#pragma once

#include <cstdint>

using WindowHandle = void*;         // the caller's window (HWND on Windows)
using WinTabContextHandle = void*;  // an open tablet context (HCTX on Windows)

// WTInfoA categories and indices.
constexpr unsigned WTI_DEFCONTEXT = 3;
constexpr unsigned WTI_DEVICES = 100;
constexpr unsigned DVC_X = 12;
constexpr unsigned DVC_Y = 13;
constexpr unsigned DVC_NPRESSURE = 15;
constexpr unsigned DVC_ORIENTATION = 17;

// Context options.
constexpr std::uint32_t CXO_SYSTEM = 0x0001;    // the pen also moves the system cursor
constexpr std::uint32_t CXO_MESSAGES = 0x0004;  // packet messages are posted to the window

// Packet fields a context can ask for.
constexpr std::uint32_t PK_CURSOR = 0x0020;
constexpr std::uint32_t PK_BUTTONS = 0x0040;
constexpr std::uint32_t PK_X = 0x0080;
constexpr std::uint32_t PK_Y = 0x0100;
constexpr std::uint32_t PK_NORMAL_PRESSURE = 0x0400;
constexpr std::uint32_t PK_ORIENTATION = 0x1000;

// Indices for GetSystemMetrics: size of the virtual screen (all monitors together).
constexpr int METRIC_VIRTUAL_SCREEN_WIDTH = 78;
constexpr int METRIC_VIRTUAL_SCREEN_HEIGHT = 79;

// One device axis. The resolution is the service's fixed-point value; only zero matters to us.
struct WinTabAxis {
  std::int32_t minimum;
  std::int32_t maximum;
  std::uint32_t resolution;
};

// The azimuth, altitude and twist axes, in the order the service reports them.
constexpr int ORIENTATION_AXES = 3;

// The parts of a tablet context that Quivra reads or sets. Whatever else the service keeps
// in a context stays at the default context's values.
struct WinTabContext {
  std::uint32_t options;
  std::uint32_t packet_data;
  std::uint32_t packet_mode;
  std::uint32_t move_mask;
  std::uint32_t button_down_mask;
  std::uint32_t button_up_mask;
  std::int32_t in_org_x;
  std::int32_t in_org_y;
  std::int32_t in_ext_x;
  std::int32_t in_ext_y;
  std::int32_t out_org_x;
  std::int32_t out_org_y;
  std::int32_t out_ext_x;
  std::int32_t out_ext_y;
};

// One packet of a context that asks for PK_CURSOR, PK_BUTTONS, PK_X, PK_Y, PK_NORMAL_PRESSURE
// and PK_ORIENTATION in absolute mode; the service writes the fields in exactly this order.
struct WinTabPacket {
  std::uint32_t cursor;
  std::uint32_t buttons;
  std::int32_t x;
  std::int32_t y;
  std::uint32_t normal_pressure;
  std::int32_t azimuth;
  std::int32_t altitude;
  std::int32_t twist;
};

struct ScreenPoint {
  std::int32_t x;
  std::int32_t y;
};

// The six operations. WTInfoA writes, for (WTI_DEFCONTEXT, 0) a WinTabContext, for
// (WTI_DEVICES, DVC_X / DVC_Y / DVC_NPRESSURE) one WinTabAxis, for (WTI_DEVICES,
// DVC_ORIENTATION) ORIENTATION_AXES of them; it returns 0 when it has nothing to say, and
// (0, 0, none) asks only whether a service is there. WTPacketsGet takes up to `count` of the
// oldest queued packets off the queue into `packets`, or drops them when `packets` is none,
// and returns how many it took. ScreenToClient returns 0 on failure.
struct WinTabService {
  unsigned (*WTInfoA)(unsigned category, unsigned index, void* output);
  WinTabContextHandle (*WTOpenA)(WindowHandle window, WinTabContext* context, bool enable);
  bool (*WTClose)(WinTabContextHandle context);
  int (*WTPacketsGet)(WinTabContextHandle context, int count, WinTabPacket* packets);
  int (*GetSystemMetrics)(int index);
  bool (*ScreenToClient)(WindowHandle window, ScreenPoint* point);
};

// The operations Quivra calls. It starts as the platform's own: the WinTab library and the
// window services on Windows (wintab_windows.cpp), elsewhere a service that is never there
// (wintab_absent.cpp). Tests put a simulated tablet in its place.
extern WinTabService wintab_service;
