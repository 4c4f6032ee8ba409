// Quivra.dll as a Windows program uses it: loaded with LoadLibrary, its factory found with
// GetProcAddress, opened for a real window, over the test tablet service (test_wintab32)
// or over no tablet service at all.
#include <windows.h>

#include <gtest/gtest.h>
#include <malloc.h>

#include <string>
#include <vector>

#include "tablet/quivra.h"
#include "tests/windows/test_tablet.h"

namespace {

using Factory = Quivra* (*)();

// A path as Windows names it (a drive, backslashes), for the loader.
std::string WindowsPath(const char* path) {
  // GetFullPathNameA returns 0 on failure and the buffer size it would need when MAX_PATH is too
  // small, so in either case the path is passed on as given and the loader resolves it itself.
  char full[MAX_PATH];
  DWORD length = GetFullPathNameA(path, MAX_PATH, full, nullptr);
  return length > 0 && length < MAX_PATH ? std::string(full) : std::string(path);
}

HMODULE LoadQuivra() { return LoadLibraryA(WindowsPath(QUIVRA_DLL).c_str()); }

// Bytes in use on the C runtime's heap, which Quivra.dll shares with this program.
std::size_t HeapBytesInUse() {
  // A zeroed entry makes _heapwalk start at the first block; each call then advances one block
  // until it stops returning _HEAPOK, and only blocks marked in use are summed.
  _HEAPINFO entry{};
  std::size_t used = 0;
  while (_heapwalk(&entry) == _HEAPOK) {
    if (entry._useflag == _USEDENTRY) used += entry._size;
  }
  return used;
}

// GetProcAddress yields a FARPROC, null when the name is not exported; going through a plain
// function pointer type lets it convert to any function type, and a missing name comes back as
// null.
template <typename Function>
Function Find(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

class QuivraOnWindows : public testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA window_class{};
    window_class.lpfnWndProc = DefWindowProcA;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.lpszClassName = "QuivraTestWindow";
    // The result is not checked because from the second test on the class already exists and
    // registering again fails, while CreateWindowExA still finds the class by name.
    RegisterClassA(&window_class);
    window_ = CreateWindowExA(0, window_class.lpszClassName, "Quivra test",
                              WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 50, 400, 300, nullptr,
                              nullptr, window_class.hInstance, nullptr);
    // A fatal assertion in SetUp ends SetUp, and the test body is then skipped.
    ASSERT_NE(window_, nullptr) << "no window: " << GetLastError();
    quivra_module_ = LoadQuivra();
    ASSERT_NE(quivra_module_, nullptr);
    factory_ = Find<Factory>(quivra_module_, "getQuivraImpl");
    ASSERT_NE(factory_, nullptr);
  }

  void TearDown() override {
    // A test may destroy the window itself and clear window_, and IsWindow keeps a handle that is
    // already gone from being destroyed twice.
    if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
  }

  // Puts the test tablet where Quivra looks for Wintab32.dll, and sets what it reports.
  void UseTestTablet(const TestTabletScript& script) {
    // The directory setting stays for the rest of the process, so later loads of Wintab32.dll,
    // including Quivra's own, search the test tablet's directory too.
    SetDllDirectoryA(WindowsPath(TEST_WINTAB_DIRECTORY).c_str());
    // Once a module named Wintab32.dll is loaded, a later load by that name returns the same
    // module, so Quivra and this test share the tablet's one script, record and queue.
    tablet_ = LoadLibraryA("Wintab32.dll");
    ASSERT_NE(tablet_, nullptr);
    // Setup replaces the script and clears the record, so counts read afterwards start from this
    // call.
    Find<TestTabletSetupFunction>(tablet_, "TestTabletSetup")(&script);
  }

  void Queue(const WinTabPacket& packet) {
    // The tablet's queue holds TEST_TABLET_QUEUE_SIZE packets; any packet beyond that is silently
    // dropped.
    Find<TestTabletQueuePacketFunction>(tablet_, "TestTabletQueuePacket")(&packet);
  }

  const TestTabletRecord& Record() {
    // The reference points into the tablet's own state, so it shows calls made after it was taken,
    // such as the close after a delete.
    return *Find<TestTabletRecordFunction>(tablet_, "TestTabletRecordOf")();
  }

  // Where the window's client area starts on the screen.
  POINT ClientOrigin() {
    POINT origin = {0, 0};
    ClientToScreen(window_, &origin);
    return origin;
  }

  HWND window_ = nullptr;
  HMODULE quivra_module_ = nullptr;
  Factory factory_ = nullptr;
  HMODULE tablet_ = nullptr;
};

// The loader's own view of the library: one exported function, named and not decorated.
TEST_F(QuivraOnWindows, ExportsOnlyTheUndecoratedFactory) {
  // An HMODULE is the base address of the mapped image, so the PE headers can be read in place
  // from it.
  auto* base = reinterpret_cast<const unsigned char*>(quivra_module_);
  auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  ASSERT_NE(directory.VirtualAddress, 0u);
  auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + directory.VirtualAddress);
  EXPECT_EQ(exports->NumberOfFunctions, 1u);
  ASSERT_EQ(exports->NumberOfNames, 1u);
  // AddressOfNames is an offset from the base to an array of offsets, each to a name string.
  auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  EXPECT_STREQ(reinterpret_cast<const char*>(base + names[0]), "getQuivraImpl");
}

TEST_F(QuivraOnWindows, OpenSetsUpTheContextForTheWindow) {
  UseTestTablet(DefaultTestTabletScript());
  // Quivra reaches the service by ordinal; the test tablet answers there as by name.
  const char* names[] = {"WTInfoA", "WTOpenA", "WTClose", "WTPacketsGet"};
  for (int i = 0; i < 4; ++i) {
    // Ordinals 20 to 23 must resolve to the same addresses as the names in this order.
    EXPECT_EQ(GetProcAddress(tablet_, MAKEINTRESOURCEA(20 + i)), GetProcAddress(tablet_, names[i]));
  }

  Quivra* quivra = factory_();
  ASSERT_NE(quivra, nullptr);
  // Not the system cursor, and with messages.
  ASSERT_TRUE(quivra->Open(window_, false, false));
  EXPECT_EQ(quivra->HasOrientation(), 1);
  EXPECT_EQ(quivra->HasPressure(), 1);

  const TestTabletRecord& record = Record();
  EXPECT_EQ(record.open_calls, 1);
  EXPECT_EQ(record.opened_window, window_);
  EXPECT_TRUE(record.opened_enabled);
  const PlatformContext& lc = record.opened_context;
  // The default context's 0x0200 is kept and CXO_MESSAGES is added because messages were not
  // declined.
  EXPECT_EQ(lc.options, 0x0200u | CXO_MESSAGES);
  EXPECT_EQ(lc.packet_data, 0x15e0u);
  EXPECT_EQ(lc.packet_mode, 0u);
  EXPECT_EQ(lc.move_mask, 0x15e0u);
  EXPECT_EQ(lc.button_up_mask, 0x0007u);
  EXPECT_EQ(lc.in_org_x, 0);
  EXPECT_EQ(lc.in_org_y, 0);
  // The input extent is taken from the script's x and y axis maximums (30000 and 20000), replacing
  // the default context's 7.
  EXPECT_EQ(lc.in_ext_x, 30000);
  EXPECT_EQ(lc.in_ext_y, 20000);
  EXPECT_EQ(lc.out_org_x, 0);
  EXPECT_EQ(lc.out_org_y, 0);
  // The output extent spans the virtual screen, with the y extent negated, replacing the default's
  // 11.
  EXPECT_EQ(lc.out_ext_x, GetSystemMetrics(SM_CXVIRTUALSCREEN));
  EXPECT_EQ(lc.out_ext_y, -GetSystemMetrics(SM_CYVIRTUALSCREEN));
  EXPECT_GT(lc.out_ext_x, 0);
  // What Quivra does not set keeps the default context's value.
  EXPECT_STREQ(lc.name, "Test tablet");
  EXPECT_TRUE(lc.system_mode);

  // Deleting the object closes its context, which brings open_contexts from 1 back to 0.
  delete quivra;
  EXPECT_EQ(Record().close_calls, 1);
  EXPECT_EQ(Record().open_contexts, 0);
}

TEST_F(QuivraOnWindows, CursorAndMessageChoicesSetTheContextOptions) {
  struct Case {
    bool system_cursor;
    bool without_messages;
    UINT options;
  };
  // The system cursor adds CXO_SYSTEM, and declining messages leaves out CXO_MESSAGES; both
  // choices keep the default's 0x0200.
  const Case cases[] = {
      {false, false, 0x0200 | CXO_MESSAGES},
      {true, false, 0x0200 | CXO_MESSAGES | CXO_SYSTEM},
      {true, true, 0x0200 | CXO_SYSTEM},
      {false, true, 0x0200},
  };
  UseTestTablet(DefaultTestTabletScript());
  // The record is not reset between cases; each WTOpenA overwrites opened_context, so the check
  // sees only the latest Open.
  for (const Case& c : cases) {
    Quivra* quivra = factory_();
    ASSERT_TRUE(quivra->Open(window_, c.system_cursor, c.without_messages));
    EXPECT_EQ(Record().opened_context.options, c.options)
        << "system cursor " << c.system_cursor << ", without messages " << c.without_messages;
    delete quivra;
  }
}

TEST_F(QuivraOnWindows, SamplesAreScaledAndMappedToTheWindow) {
  TestTabletScript script = DefaultTestTabletScript();
  // The altitude axis now runs from 0 to 900 instead of -900 to 900.
  script.orientation[1] = {0, 900, 0, 0x000A0000};
  UseTestTablet(script);
  Quivra* quivra = factory_();
  ASSERT_TRUE(quivra->Open(window_, false, true));

  // Fields in order: cursor 2, buttons 1, screen x 500 and y 400, pressure 1023, azimuth 900,
  // altitude 450, and 77, which is not checked.
  Queue({2, 1, 500, 400, 1023, 900, 450, 77});
  PenSample sample{};
  ASSERT_TRUE(quivra->ReadSample(sample));
  const POINT origin = ClientOrigin();
  EXPECT_EQ(sample.screen_x, 500);
  EXPECT_EQ(sample.screen_y, 400);
  // Client coordinates are the screen point minus the client area's screen origin.
  EXPECT_EQ(sample.client_x, 500 - origin.x);
  EXPECT_EQ(sample.client_y, 400 - origin.y);
  // Pressure is the raw value over the axis maximum: 1023 / 1023 = 1.0. The tenths 900 and 450
  // give 90 and 45 degrees.
  EXPECT_DOUBLE_EQ(sample.pressure, 1.0);
  EXPECT_FLOAT_EQ(sample.azimuth, 90.0f);
  EXPECT_FLOAT_EQ(sample.altitude, 45.0f);
  EXPECT_EQ(sample.cursor, 2u);
  EXPECT_EQ(sample.buttons, 1u);

  Queue({1, 0, 10, 20, 512, 0, 900, 0});
  ASSERT_TRUE(quivra->ReadSample(sample));
  // 512 / 1023 is about 0.50049, within 0.001 of 0.5, and an altitude of 900 tenths gives 90
  // degrees.
  EXPECT_NEAR(sample.pressure, 0.5, 0.001);
  EXPECT_FLOAT_EQ(sample.altitude, 90.0f);
  EXPECT_EQ(sample.client_x, 10 - origin.x);
  delete quivra;
}

TEST_F(QuivraOnWindows, OldestPacketIsTakenAndTheRestDropped) {
  UseTestTablet(DefaultTestTabletScript());
  Quivra* quivra = factory_();
  ASSERT_TRUE(quivra->Open(window_, false, false));
  for (int i = 1; i <= 5; ++i) Queue({1, 0, 100 * i, 100, 0, 0, 0, 0});

  PenSample sample{};
  ASSERT_TRUE(quivra->ReadSample(sample));
  EXPECT_EQ(sample.screen_x, 100);
  // Only x = 100 is returned, yet the tablet's queue is empty, so the other four packets were
  // taken and discarded in the same read.
  EXPECT_EQ(Record().queued, 0);
  PenSample untouched{};
  // The sentinel shows that a read finding no packet leaves the sample unchanged.
  untouched.screen_x = -7;
  EXPECT_FALSE(quivra->ReadSample(untouched));
  EXPECT_EQ(untouched.screen_x, -7);

  Queue({1, 0, 900, 100, 0, 0, 0, 0});
  ASSERT_TRUE(quivra->ReadSample(sample));
  EXPECT_EQ(sample.screen_x, 900);
  delete quivra;
}

// A device that lacks an axis, or reports it with zero resolution, gives no value for it.
TEST_F(QuivraOnWindows, MissingAxesAreReportedAndLeftAlone) {
  struct Case {
    const char* name;
    bool orientation;
    DWORD azimuth_resolution;
    bool pressure;
    unsigned char has_orientation;
    unsigned char has_pressure;
  };
  const Case cases[] = {
      {"no orientation axes", false, 0x000A0000, true, 0, 1},
      {"azimuth of zero resolution", true, 0, true, 0, 1},
      {"no pressure axis", true, 0x000A0000, false, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestTabletScript script = DefaultTestTabletScript();
    script.has_orientation = c.orientation;
    // Only the azimuth's resolution is changed; the axis itself stays present.
    script.orientation[0].resolution = c.azimuth_resolution;
    script.has_pressure = c.pressure;
    UseTestTablet(script);
    Quivra* quivra = factory_();
    ASSERT_TRUE(quivra->Open(window_, false, false));
    EXPECT_EQ(quivra->HasOrientation(), c.has_orientation);
    EXPECT_EQ(quivra->HasPressure(), c.has_pressure);

    Queue({1, 0, 5, 5, 700, 1800, 450, 0});
    PenSample sample{};
    // The sentinels reveal whether the orientation fields were written at all.
    sample.azimuth = -1.0f;
    sample.altitude = -2.0f;
    ASSERT_TRUE(quivra->ReadSample(sample));
    if (c.has_orientation) {
      EXPECT_FLOAT_EQ(sample.azimuth, 180.0f);
    } else {
      EXPECT_EQ(sample.azimuth, -1.0f);
      EXPECT_EQ(sample.altitude, -2.0f);
    }
    if (c.has_pressure) {
      EXPECT_NEAR(sample.pressure, 700.0 / 1023.0, 1e-12);
    } else {
      // The sample was zero-initialized, so 0.0 is also what an untouched field holds.
      EXPECT_EQ(sample.pressure, 0.0);
    }
    delete quivra;
  }
}

TEST_F(QuivraOnWindows, RefusedContextMakesOpenFail) {
  TestTabletScript script = DefaultTestTabletScript();
  // With this flag WTOpenA records the request but returns a null context.
  script.refuse_open = TRUE;
  UseTestTablet(script);
  Quivra* quivra = factory_();
  EXPECT_FALSE(quivra->Open(window_, false, false));
  Queue({1, 0, 5, 5, 0, 0, 0, 0});
  PenSample sample{};
  // A packet is waiting, but with no context the read still fails.
  EXPECT_FALSE(quivra->ReadSample(sample));
  delete quivra;
  EXPECT_EQ(Record().open_contexts, 0);
}

// ScreenToClient fails for a window that is gone: the int 0 thrown inside Quivra.dll reaches
// this program, with the screen fields set and the waiting packets kept.
TEST_F(QuivraOnWindows, MappingFailureThrowsZeroAcrossTheLibrary) {
  UseTestTablet(DefaultTestTabletScript());
  Quivra* quivra = factory_();
  ASSERT_TRUE(quivra->Open(window_, false, false));
  // The first packet is read and mapped; the second should still be waiting after the throw.
  Queue({1, 0, 321, 123, 0, 0, 0, 0});
  Queue({1, 0, 5, 5, 0, 0, 0, 0});
  DestroyWindow(window_);
  // Cleared so that TearDown does not touch the destroyed handle.
  window_ = nullptr;

  PenSample sample{};
  // -1 stays only if nothing is thrown, which tells a throw of 0 apart from no throw.
  int thrown = -1;
  try {
    quivra->ReadSample(sample);
  } catch (int error) {
    thrown = error;
  }
  EXPECT_EQ(thrown, 0);
  EXPECT_EQ(sample.screen_x, 321);
  EXPECT_EQ(sample.screen_y, 123);
  // One packet left means the read took only the first packet before the mapping failed.
  EXPECT_EQ(Record().queued, 1);
  delete quivra;
}

TEST_F(QuivraOnWindows, WithoutWintab32OpenFails) {
  // This test never calls UseTestTablet, but a test tablet loaded by an earlier test stays loaded
  // and can be found here, which also leads to the skip.
  if (LoadLibraryA("Wintab32.dll") != nullptr) {
    GTEST_SKIP() << "a WinTab service is installed on this system";
  }
  Quivra* quivra = factory_();
  ASSERT_NE(quivra, nullptr);
  EXPECT_FALSE(quivra->Open(window_, true, false));
  EXPECT_EQ(quivra->HasOrientation(), 0);
  EXPECT_EQ(quivra->HasPressure(), 0);
  PenSample sample{};
  EXPECT_FALSE(quivra->ReadSample(sample));
  delete quivra;
}

TEST_F(QuivraOnWindows, ThousandOpenAndDeleteCyclesLeakNothing) {
  UseTestTablet(DefaultTestTabletScript());
  auto cycle = [this] {
    Quivra* quivra = factory_();
    // Any failed factory call or Open makes the lambda return false, so the assertion reports
    // which cycle failed.
    if (quivra == nullptr || !quivra->Open(window_, false, false)) return false;
    delete quivra;
    return true;
  };
  ASSERT_TRUE(cycle());  // the first Open loads the service, once per process
  // Handles and heap are measured only after the first cycle, so the one-time load of the service
  // is not counted as growth.
  DWORD handles_before = 0;
  GetProcessHandleCount(GetCurrentProcess(), &handles_before);
  const std::size_t heap_before = HeapBytesInUse();

  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(cycle()) << "cycle " << i;

  DWORD handles_after = 0;
  GetProcessHandleCount(GetCurrentProcess(), &handles_after);
  // 1001 is the first cycle plus the thousand measured ones.
  EXPECT_EQ(Record().open_calls, 1001);
  EXPECT_EQ(Record().close_calls, 1001);
  EXPECT_EQ(Record().open_contexts, 0);
  EXPECT_EQ(handles_after, handles_before);
  // One object left behind per cycle would be 1000 blocks; allow for the runtime's own.
  EXPECT_LT(HeapBytesInUse(), heap_before + 1000);
}

}  // namespace
