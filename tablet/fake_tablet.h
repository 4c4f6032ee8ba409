// A simulated tablet for tests: configurable axes, virtual screen, packet queue and window
// mapping, installed in place of the platform's WinTab layer. Never part of the library.
#pragma once

#include "tablet/wintab.h"

constexpr int FAKE_QUEUE_SIZE = 16;

struct FakeTablet {
  // What the device reports.
  bool service_present = true;
  bool has_orientation_axes = true;
  WinTabAxis orientation[ORIENTATION_AXES] = {{0, 3600, 1}, {0, 900, 1}, {0, 3600, 1}};
  bool has_pressure_axis = true;
  WinTabAxis pressure = {0, 1023, 1};
  WinTabAxis x_axis = {0, 20000, 1};
  WinTabAxis y_axis = {0, 12000, 1};
  // Option and mask bits of its own, and origins and extents Open must replace.
  WinTabContext default_context = {.options = 0x0200,
                                   .packet_data = 0x00ff,
                                   .packet_mode = 0x0080,
                                   .move_mask = 0x00ff,
                                   .button_down_mask = 0x0007,
                                   .button_up_mask = 0,
                                   .in_org_x = 5,
                                   .in_org_y = 6,
                                   .in_ext_x = 7,
                                   .in_ext_y = 8,
                                   .out_org_x = 9,
                                   .out_org_y = 10,
                                   .out_ext_x = 11,
                                   .out_ext_y = 12};
  int virtual_screen_width = 1920;
  int virtual_screen_height = 1080;
  bool open_refused = false;

  // The window's client area starts at this screen point; ScreenToClient can be made to fail.
  ScreenPoint client_origin = {100, 50};
  bool screen_to_client_fails = false;

  // Packets waiting in the open context, oldest first.
  WinTabPacket queue[FAKE_QUEUE_SIZE] = {};
  int queued = 0;

  // What Quivra did with it.
  int info_calls = 0;
  int open_calls = 0;
  WindowHandle opened_window = nullptr;
  WinTabContext opened_context = {};
  bool opened_enabled = false;
  int open_contexts = 0;  // opened and not yet closed
  int close_calls = 0;
};

extern FakeTablet fake_tablet;

// The handle the fake gives to an opened context.
WinTabContextHandle FakeContextHandle();

// Puts `packet` at the end of the queue.
void QueueFakePacket(const WinTabPacket& packet);

// Points wintab_service at the fake.
void InstallFakeTablet();
