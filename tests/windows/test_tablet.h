// The test tablet service: a Wintab32.dll of our own that the Windows tests of Quivra put on
// the DLL search path. Besides the WinTab operations it exports these functions by name, with
// which a test says what the device reports and which packets wait, and reads back what
// Quivra asked of the service.
#pragma once

#include <windows.h>

#include <cstring>

#include "tablet/wintab.h"
#include "tablet/wintab_records_win32.h"

constexpr int TEST_TABLET_QUEUE_SIZE = 64;

// What the device reports. An axis the device lacks is one whose flag is 0.
struct TestTabletScript {
  BOOL service_present;
  BOOL has_orientation;
  PlatformAxis orientation[ORIENTATION_AXES];  // azimuth, altitude, twist
  BOOL has_pressure;
  PlatformAxis pressure;
  PlatformAxis x_axis;
  PlatformAxis y_axis;
  PlatformContext default_context;
  BOOL refuse_open;
};

// What the service was asked, since the last TestTabletSetup.
struct TestTabletRecord {
  int open_calls;
  HWND opened_window;
  PlatformContext opened_context;
  BOOL opened_enabled;
  int open_contexts;  // opened and not yet closed
  int close_calls;
  int queued;         // packets still waiting
};

// A tablet with every axis: orientation with a 360-degree azimuth in tenths, pressure of
// 1024 levels, and a default context with option and mask bits of its own.
inline TestTabletScript DefaultTestTabletScript() {
  TestTabletScript script{};
  script.service_present = TRUE;
  script.has_orientation = TRUE;
  script.orientation[0] = {0, 3600, 0, 0x000A0000};
  script.orientation[1] = {-900, 900, 0, 0x000A0000};
  script.orientation[2] = {0, 3600, 0, 0x000A0000};
  script.has_pressure = TRUE;
  script.pressure = {0, 1023, 0, 0};
  script.x_axis = {0, 30000, 0, 0x03E80000};
  script.y_axis = {0, 20000, 0, 0x03E80000};
  std::strcpy(script.default_context.name, "Test tablet");
  script.default_context.options = 0x0200;
  script.default_context.packet_data = 0x00FF;
  script.default_context.packet_mode = 0x0080;
  script.default_context.move_mask = 0x00FF;
  script.default_context.button_down_mask = 0x0007;
  script.default_context.in_ext_x = 7;
  script.default_context.out_ext_x = 11;
  script.default_context.system_mode = TRUE;
  return script;
}

using TestTabletSetupFunction = void (*)(const TestTabletScript* script);
using TestTabletQueuePacketFunction = void (*)(const WinTabPacket* packet);
using TestTabletRecordFunction = const TestTabletRecord* (*)();
