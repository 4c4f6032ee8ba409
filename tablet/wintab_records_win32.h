// The WinTab records as the service reads and writes them on Windows: one device axis and
// the context. Both sides of the interface use these: Quivra's Windows layer and the test
// tablet service of tests/windows.
#pragma once

#include <windows.h>

struct PlatformAxis {
  LONG minimum;
  LONG maximum;
  UINT units;
  DWORD resolution;  // 16.16 fixed point
};

constexpr int CONTEXT_NAME_LENGTH = 40;

struct PlatformContext {
  char name[CONTEXT_NAME_LENGTH];
  UINT options;
  UINT status;
  UINT locks;
  UINT message_base;
  UINT device;
  UINT packet_rate;
  DWORD packet_data;
  DWORD packet_mode;
  DWORD move_mask;
  DWORD button_down_mask;
  DWORD button_up_mask;
  LONG in_org_x, in_org_y, in_org_z;
  LONG in_ext_x, in_ext_y, in_ext_z;
  LONG out_org_x, out_org_y, out_org_z;
  LONG out_ext_x, out_ext_y, out_ext_z;
  DWORD sensitivity[3];
  BOOL system_mode;
  int system_origin[2];
  int system_extent[2];
  DWORD system_sensitivity[2];
};
static_assert(sizeof(PlatformAxis) == 16);
static_assert(sizeof(PlatformContext) == 172);
