// QuivraImpl: opens a WinTab context for a window and turns its packets into pen samples.
#include "tablet/quivra_impl.h"

#include <new>

QuivraImpl::~QuivraImpl() { wintab_service.WTClose(context); }

void QuivraImpl::QueryOrientation() {
  WinTabAxis oinfo[ORIENTATION_AXES] = {};
  has_orientation = wintab_service.WTInfoA(WTI_DEVICES, DVC_ORIENTATION, oinfo) != 0 ? 1 : 0;
  const WinTabAxis& azimuth = oinfo[0];
  const WinTabAxis& altitude = oinfo[1];
  // A zero resolution marks an axis the pen does not really have; a maximum that is not
  // positive could only give infinite or negative angles.
  if (has_orientation == 1 && azimuth.resolution != 0 && altitude.resolution != 0 &&
      azimuth.maximum > 0 && altitude.maximum > 0) {
    azimuth_scale = static_cast<float>(360.0 / azimuth.maximum);
    altitude_scale = static_cast<float>(90.0 / altitude.maximum);
  } else {
    has_orientation = 0;
  }
}

void QuivraImpl::QueryPressure() {
  WinTabAxis pc = {};
  has_pressure = 0;
  // As with orientation, a pressure axis without a positive maximum cannot be scaled.
  if (wintab_service.WTInfoA(WTI_DEVICES, DVC_NPRESSURE, &pc) > 0 && pc.maximum > 0) {
    has_pressure = 1;
    pressure_scale = 1.0 / pc.maximum;
  }
}

bool QuivraImpl::Open(void* window_handle, bool system_cursor, bool without_messages) {
  // A second Open must not leave the first context open behind it.
  if (context != nullptr) {
    wintab_service.WTClose(context);
    context = nullptr;
  }
  window = window_handle;
  if (wintab_service.WTInfoA(0, 0, nullptr) == 0) return false;

  QueryOrientation();
  QueryPressure();

  WinTabContext lc = {};
  wintab_service.WTInfoA(WTI_DEFCONTEXT, 0, &lc);
  if (!without_messages) lc.options |= CXO_MESSAGES;
  lc.packet_data = PEN_PACKET_DATA;
  lc.packet_mode = 0;  // every field absolute
  lc.move_mask = PEN_PACKET_DATA;
  lc.button_up_mask = lc.button_down_mask;
  if (system_cursor) lc.options |= CXO_SYSTEM;

  WinTabAxis x_axis = {};
  WinTabAxis y_axis = {};
  wintab_service.WTInfoA(WTI_DEVICES, DVC_X, &x_axis);
  wintab_service.WTInfoA(WTI_DEVICES, DVC_Y, &y_axis);
  lc.in_org_x = 0;
  lc.in_org_y = 0;
  lc.in_ext_x = x_axis.maximum;
  lc.in_ext_y = y_axis.maximum;

  // The whole virtual screen, with y growing downwards as window coordinates do.
  lc.out_org_x = 0;
  lc.out_org_y = 0;
  lc.out_ext_x = wintab_service.GetSystemMetrics(METRIC_VIRTUAL_SCREEN_WIDTH);
  lc.out_ext_y = -wintab_service.GetSystemMetrics(METRIC_VIRTUAL_SCREEN_HEIGHT);

  context = wintab_service.WTOpenA(window, &lc, true);
  return context != nullptr;
}

unsigned char QuivraImpl::HasOrientation() { return has_orientation; }

unsigned char QuivraImpl::HasPressure() { return has_pressure; }

bool QuivraImpl::ReadSample(PenSample& sample) {
  if (context == nullptr) return false;
  WinTabPacket pkt = {};
  if (wintab_service.WTPacketsGet(context, 1, &pkt) <= 0) return false;

  sample.screen_x = pkt.x;
  sample.screen_y = pkt.y;
  ScreenPoint pt = {pkt.x, pkt.y};
  if (!wintab_service.ScreenToClient(window, &pt)) throw SCREEN_TO_CLIENT_FAILED;
  sample.client_x = pt.x;
  sample.client_y = pt.y;

  sample.pressure = static_cast<double>(pkt.normal_pressure) * pressure_scale;
  if (has_orientation == 1) {
    sample.azimuth = static_cast<float>(pkt.azimuth) * azimuth_scale;
    sample.altitude = static_cast<float>(pkt.altitude) * altitude_scale;
  }
  sample.cursor = pkt.cursor;
  sample.buttons = pkt.buttons;

  // Drop the backlog, so that the next call sees only packets that arrive after this one.
  wintab_service.WTPacketsGet(context, 1024, nullptr);
  return true;
}

extern "C" QUIVRA_EXPORT Quivra* getQuivraImpl(void) { return new (std::nothrow) QuivraImpl(); }
