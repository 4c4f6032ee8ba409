// The test tablet service behind Quivra on Windows: WTInfoA answers with the axes of the
// script a test set up, WTOpenA records the context it is given, and WTPacketsGet hands out
// the scripted packets oldest first.
#include <cstring>

#include "tests/windows/test_tablet.h"

namespace {

constexpr UINT INFO_SERVICE_PRESENT = 1;

TestTabletScript script = DefaultTestTabletScript();
TestTabletRecord record{};
WinTabPacket queue[TEST_TABLET_QUEUE_SIZE];
int next_handle = 0;

// Copies a record to the caller when it asked for one; returns its size.
UINT Answer(LPVOID output, const void* data, UINT size) {
  if (output != nullptr) std::memcpy(output, data, size);
  return size;
}

}  // namespace

extern "C" {

UINT WINAPI WTInfoA(UINT category, UINT index, LPVOID output) {
  if (!script.service_present) return 0;
  if (category == 0) return INFO_SERVICE_PRESENT;
  if (category == WTI_DEFCONTEXT && index == 0) {
    return Answer(output, &script.default_context, sizeof script.default_context);
  }
  if (category != WTI_DEVICES) return 0;
  switch (index) {
    case DVC_X:
      return Answer(output, &script.x_axis, sizeof script.x_axis);
    case DVC_Y:
      return Answer(output, &script.y_axis, sizeof script.y_axis);
    case DVC_NPRESSURE:
      return script.has_pressure ? Answer(output, &script.pressure, sizeof script.pressure) : 0;
    case DVC_ORIENTATION:
      return script.has_orientation
                 ? Answer(output, script.orientation, sizeof script.orientation)
                 : 0;
    default:
      return 0;
  }
}

void* WINAPI WTOpenA(HWND window, LPVOID context, BOOL enable) {
  ++record.open_calls;
  record.opened_window = window;
  std::memcpy(&record.opened_context, context, sizeof record.opened_context);
  record.opened_enabled = enable;
  if (script.refuse_open) return nullptr;
  ++record.open_contexts;
  return reinterpret_cast<void*>(static_cast<INT_PTR>(0x7000 + ++next_handle));
}

BOOL WINAPI WTClose(void* context) {
  ++record.close_calls;
  if (context == nullptr || record.open_contexts == 0) return FALSE;
  --record.open_contexts;
  return TRUE;
}

int WINAPI WTPacketsGet(void* context, int count, LPVOID packets) {
  if (context == nullptr || count <= 0) return 0;
  int taken = count < record.queued ? count : record.queued;
  if (packets != nullptr) std::memcpy(packets, queue, taken * sizeof(WinTabPacket));
  std::memmove(queue, queue + taken, (record.queued - taken) * sizeof(WinTabPacket));
  record.queued -= taken;
  return taken;
}

void TestTabletSetup(const TestTabletScript* new_script) {
  script = new_script != nullptr ? *new_script : DefaultTestTabletScript();
  record = TestTabletRecord{};
}

void TestTabletQueuePacket(const WinTabPacket* packet) {
  if (record.queued < TEST_TABLET_QUEUE_SIZE) queue[record.queued++] = *packet;
}

const TestTabletRecord* TestTabletRecordOf() { return &record; }

}  // extern "C"
