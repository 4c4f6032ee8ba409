// QuivraImpl: the Quivra interface over the WinTab layer (tablet/wintab.h).
#pragma once

#include <cstdint>

#include "tablet/quivra.h"
#include "tablet/wintab.h"

// The packet fields every context asks for: cursor, buttons, x, y, normal pressure and
// orientation, laid out as WinTabPacket.
constexpr std::uint32_t PEN_PACKET_DATA =
    PK_CURSOR | PK_BUTTONS | PK_X | PK_Y | PK_NORMAL_PRESSURE | PK_ORIENTATION;
static_assert(PEN_PACKET_DATA == 0x15e0);

// What ReadSample throws when the pen position cannot be mapped to the window.
constexpr int SCREEN_TO_CLIENT_FAILED = 0;

class QuivraImpl final : public Quivra {
 public:
  QuivraImpl() = default;
  ~QuivraImpl() override;
  QuivraImpl(const QuivraImpl&) = delete;
  QuivraImpl& operator=(const QuivraImpl&) = delete;

  bool Open(void* window_handle, bool system_cursor, bool without_messages) override;
  unsigned char HasOrientation() override;
  unsigned char HasPressure() override;
  bool ReadSample(PenSample& sample) override;

  // Read the device's orientation and pressure axes and set the flags and scales.
  void QueryOrientation();
  void QueryPressure();

  WinTabContextHandle context = nullptr;
  WindowHandle window = nullptr;
  unsigned char has_orientation = 0;
  float azimuth_scale = 0;   // degrees per azimuth unit
  float altitude_scale = 0;  // degrees per altitude unit
  unsigned char has_pressure = 0;
  double pressure_scale = 0;  // pressure per device unit
};
