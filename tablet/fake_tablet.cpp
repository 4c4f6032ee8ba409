// The simulated tablet behind wintab_service in tests.
#include "tablet/fake_tablet.h"

#include <algorithm>
#include <cstring>

// One instance backs every fake call; tests reset it by assigning FakeTablet{}.
FakeTablet fake_tablet;

namespace {

// Every call is counted, even with no service present, so a test can see that Open stopped after
// its first query.
unsigned FakeInfo(unsigned category, unsigned index, void* output) {
  ++fake_tablet.info_calls;
  if (!fake_tablet.service_present) return 0;
  // Category 0, index 0 is the presence probe: Open treats a 0 answer as no tablet.
  if (category == 0 && index == 0) return sizeof(WinTabContext);
  if (category == WTI_DEFCONTEXT && index == 0) {
    std::memcpy(output, &fake_tablet.default_context, sizeof(WinTabContext));
    return sizeof(WinTabContext);
  }
  if (category != WTI_DEVICES) return 0;
  const WinTabAxis* axes = nullptr;
  int count = 1;
  switch (index) {
    case DVC_X:
      axes = &fake_tablet.x_axis;
      break;
    case DVC_Y:
      axes = &fake_tablet.y_axis;
      break;
    case DVC_NPRESSURE:
      if (fake_tablet.has_pressure_axis) axes = &fake_tablet.pressure;
      break;
    case DVC_ORIENTATION:
      if (fake_tablet.has_orientation_axes) axes = fake_tablet.orientation;
      // The count is 3 even when the axes are absent; axes then stays null and the call returns 0.
      count = ORIENTATION_AXES;
      break;
    default:
      break;
  }
  if (axes == nullptr) return 0;
  std::memcpy(output, axes, count * sizeof(WinTabAxis));
  // The answer is the number of bytes copied, so a missing axis gives 0.
  return count * sizeof(WinTabAxis);
}

WinTabContextHandle FakeOpen(WindowHandle window, WinTabContext* context, bool enable) {
  ++fake_tablet.open_calls;
  fake_tablet.opened_window = window;
  // The arguments are recorded before a refusal, so a refused open still shows what was asked.
  fake_tablet.opened_context = *context;
  fake_tablet.opened_enabled = enable;
  if (fake_tablet.open_refused) return nullptr;
  ++fake_tablet.open_contexts;
  // Every context gets the same handle, the address of fake_tablet.
  return FakeContextHandle();
}

bool FakeClose(WinTabContextHandle context) {
  ++fake_tablet.close_calls;
  // A foreign or null handle is rejected without changing open_contexts, so closing after a failed
  // Open leaves the count alone.
  if (context != FakeContextHandle()) return false;
  --fake_tablet.open_contexts;
  return true;
}

int FakePacketsGet(WinTabContextHandle context, int count, WinTabPacket* packets) {
  if (context != FakeContextHandle()) return 0;
  // Takes the oldest min(count, queued) packets and shifts the rest forward. With 5 queued and
  // count 1, one is taken and 4 move down; a null packets pointer just discards them.
  int taken = std::min(count, fake_tablet.queued);
  if (packets != nullptr) std::copy(fake_tablet.queue, fake_tablet.queue + taken, packets);
  std::copy(fake_tablet.queue + taken, fake_tablet.queue + fake_tablet.queued, fake_tablet.queue);
  fake_tablet.queued -= taken;
  return taken;
}

int FakeSystemMetrics(int index) {
  if (index == METRIC_VIRTUAL_SCREEN_WIDTH) return fake_tablet.virtual_screen_width;
  if (index == METRIC_VIRTUAL_SCREEN_HEIGHT) return fake_tablet.virtual_screen_height;
  return 0;
}

bool FakeScreenToClient(WindowHandle, ScreenPoint* point) {
  if (fake_tablet.screen_to_client_fails) return false;
  // Subtracts the client origin: with the default origin, screen point (300, 200) becomes client
  // point (200, 150).
  point->x -= fake_tablet.client_origin.x;
  point->y -= fake_tablet.client_origin.y;
  return true;
}

}  // namespace

WinTabContextHandle FakeContextHandle() { return &fake_tablet; }

void QueueFakePacket(const WinTabPacket& packet) {
  // Packets beyond FAKE_QUEUE_SIZE (16) are dropped without notice.
  if (fake_tablet.queued < FAKE_QUEUE_SIZE) fake_tablet.queue[fake_tablet.queued++] = packet;
}

void InstallFakeTablet() {
  // The initialization is by position, so this order must follow the order of WinTabService's
  // members.
  wintab_service = {FakeInfo,       FakeOpen,          FakeClose,
                    FakePacketsGet, FakeSystemMetrics, FakeScreenToClient};
}
