// Tests of QuivraImpl against a simulated tablet: the context it opens, the scaling of
// samples, the packet queue, and the ways it fails.
#include "tablet/quivra_impl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "tablet/fake_tablet.h"

namespace {

// Values a sample holds before ReadSample, to see which fields it wrote.
constexpr PenSample UNTOUCHED = {-7, -7, -7, -7, -1.0f, -1.0f, -1.0, 77, 77};

// Compares byte for byte, so every field, the floats included, must be identical.
bool SameSample(const PenSample& a, const PenSample& b) {
  return std::memcmp(&a, &b, sizeof(PenSample)) == 0;
}

class QuivraImplTest : public testing::Test {
 protected:
  void SetUp() override {
    // The real service is saved here and restored in TearDown, so later tests do not run against
    // the fake.
    saved_service = wintab_service;
    // A fresh fake clears the counters, the queue and any settings a previous test changed.
    fake_tablet = FakeTablet{};
    InstallFakeTablet();
  }
  void TearDown() override { wintab_service = saved_service; }

  // A fresh object from the factory, as a caller gets it.
  std::unique_ptr<QuivraImpl> NewQuivra() {
    // The object comes through the exported factory, as a caller gets it; the static_cast holds
    // because getQuivraImpl creates only QuivraImpl.
    Quivra* quivra = getQuivraImpl();
    EXPECT_NE(quivra, nullptr);
    return std::unique_ptr<QuivraImpl>(static_cast<QuivraImpl*>(quivra));
  }

  WinTabService saved_service = {};
  int window_object = 0;
  // The handle is only passed along and compared; the fake never dereferences it.
  WindowHandle window = &window_object;
};

TEST_F(QuivraImplTest, OpenAsksForPenPacketsOverTheVirtualScreen) {
  // The option bits of the default context (0x0200), which Open must keep beside the bits it adds.
  const std::uint32_t own = fake_tablet.default_context.options;
  struct Case {
    const char* name;
    bool system_cursor;
    bool without_messages;
    int screen_width;
    int screen_height;
    std::uint32_t options;
  };
  const Case cases[] = {
      {"messages only", false, false, 1920, 1080, own | CXO_MESSAGES},
      {"system cursor without messages", true, true, 1920, 1080, own | CXO_SYSTEM},
      {"system cursor and messages", true, false, 1920, 1080, own | CXO_MESSAGES | CXO_SYSTEM},
      {"neither", false, true, 1920, 1080, own},
      {"two screens side by side", false, false, 3840, 1080, own | CXO_MESSAGES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake_tablet.virtual_screen_width = c.screen_width;
    fake_tablet.virtual_screen_height = c.screen_height;
    auto quivra = NewQuivra();
    ASSERT_TRUE(quivra->Open(window, c.system_cursor, c.without_messages));
    EXPECT_EQ(quivra->context, FakeContextHandle());
    EXPECT_EQ(fake_tablet.opened_window, window);
    // Open always asks for the context enabled.
    EXPECT_TRUE(fake_tablet.opened_enabled);

    const WinTabContext& lc = fake_tablet.opened_context;
    EXPECT_EQ(lc.options, c.options);
    // 0x15e0 is PEN_PACKET_DATA; the same bits are used for the move mask.
    EXPECT_EQ(lc.packet_data, 0x15e0u);
    EXPECT_EQ(lc.packet_mode, 0u);
    EXPECT_EQ(lc.move_mask, 0x15e0u);
    EXPECT_EQ(lc.button_down_mask, fake_tablet.default_context.button_down_mask);
    // The button-up mask is copied from the default context's down mask.
    EXPECT_EQ(lc.button_up_mask, fake_tablet.default_context.button_down_mask);
    EXPECT_EQ(lc.in_org_x, 0);
    EXPECT_EQ(lc.in_org_y, 0);
    // The input extents come from the device's x and y maxima, 20000 and 12000 by default.
    EXPECT_EQ(lc.in_ext_x, fake_tablet.x_axis.maximum);
    EXPECT_EQ(lc.in_ext_y, fake_tablet.y_axis.maximum);
    EXPECT_EQ(lc.out_org_x, 0);
    EXPECT_EQ(lc.out_org_y, 0);
    EXPECT_EQ(lc.out_ext_x, c.screen_width);
    // The negative height turns y over, so a 1080-pixel screen gives -1080.
    EXPECT_EQ(lc.out_ext_y, -c.screen_height);
  }
}

// Worked values: the tilted pen's 900 * (360 / 3600) gives 90 degrees and 450 * (90 / 900) gives
// 45. Half pressure is 512 / 1023. A pressure maximum of 0 leaves the scale at 0, so a raw
// pressure of 1023 still reads 0.
TEST_F(QuivraImplTest, ReadSampleScalesThePacket) {
  const WinTabAxis none = {0, 0, 0};
  struct Case {
    const char* name;
    bool orientation_present;
    WinTabAxis azimuth_axis;
    WinTabAxis altitude_axis;
    bool pressure_present;
    WinTabAxis pressure_axis;
    WinTabPacket packet;
    unsigned char has_orientation;
    unsigned char has_pressure;
    double pressure;
    float azimuth;  // UNTOUCHED.azimuth where it must not be written
    float altitude;
  };
  // clang-format off
  const Case cases[] = {
      {"full pressure", true, {0, 3600, 1}, {0, 900, 1}, true, {0, 1023, 1},
       {1, 2, 300, 200, 1023, 0, 0, 0}, 1, 1, 1.0, 0.0f, 0.0f},
      {"half pressure", true, {0, 3600, 1}, {0, 900, 1}, true, {0, 1023, 1},
       {1, 2, 300, 200, 512, 0, 0, 0}, 1, 1, 512.0 / 1023.0, 0.0f, 0.0f},
      {"tilted pen", true, {0, 3600, 1}, {0, 900, 1}, true, {0, 1023, 1},
       {1, 2, 300, 200, 0, 900, 450, 77}, 1, 1, 0.0, 90.0f, 45.0f},
      {"no orientation axes", false, none, none, true, {0, 1023, 1},
       {1, 2, 300, 200, 1023, 900, 450, 0}, 0, 1, 1.0, UNTOUCHED.azimuth, UNTOUCHED.altitude},
      {"azimuth without resolution", true, {0, 3600, 0}, {0, 900, 1}, true, {0, 1023, 1},
       {1, 2, 300, 200, 1023, 900, 450, 0}, 0, 1, 1.0, UNTOUCHED.azimuth, UNTOUCHED.altitude},
      {"altitude without resolution", true, {0, 3600, 1}, {0, 900, 0}, true, {0, 1023, 1},
       {1, 2, 300, 200, 1023, 900, 450, 0}, 0, 1, 1.0, UNTOUCHED.azimuth, UNTOUCHED.altitude},
      {"altitude maximum zero", true, {0, 3600, 1}, {0, 0, 1}, true, {0, 1023, 1},
       {1, 2, 300, 200, 1023, 900, 450, 0}, 0, 1, 1.0, UNTOUCHED.azimuth, UNTOUCHED.altitude},
      {"no pressure axis", true, {0, 3600, 1}, {0, 900, 1}, false, none,
       {1, 2, 300, 200, 1023, 900, 450, 0}, 1, 0, 0.0, 90.0f, 45.0f},
      {"pressure maximum zero", true, {0, 3600, 1}, {0, 900, 1}, true, {0, 0, 1},
       {1, 2, 300, 200, 1023, 900, 450, 0}, 1, 0, 0.0, 90.0f, 45.0f},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fake's axes are set before Open, because Open queries them once and keeps the scales.
    fake_tablet.has_orientation_axes = c.orientation_present;
    fake_tablet.orientation[0] = c.azimuth_axis;
    fake_tablet.orientation[1] = c.altitude_axis;
    fake_tablet.has_pressure_axis = c.pressure_present;
    fake_tablet.pressure = c.pressure_axis;
    // Screen point (300, 200) minus origin (100, 50) gives the expected client point (200, 150).
    fake_tablet.client_origin = {100, 50};
    auto quivra = NewQuivra();
    ASSERT_TRUE(quivra->Open(window, false, false));
    EXPECT_EQ(quivra->HasOrientation(), c.has_orientation);
    EXPECT_EQ(quivra->HasPressure(), c.has_pressure);
    // A rejected orientation leaves both scales at their initial 0.
    if (c.has_orientation == 0) {
      EXPECT_EQ(quivra->azimuth_scale, 0.0f);
      EXPECT_EQ(quivra->altitude_scale, 0.0f);
    }

    QueueFakePacket(c.packet);
    // Starting from UNTOUCHED shows whether azimuth and altitude were left unwritten.
    PenSample sample = UNTOUCHED;
    ASSERT_TRUE(quivra->ReadSample(sample));
    EXPECT_EQ(sample.screen_x, 300);
    EXPECT_EQ(sample.screen_y, 200);
    EXPECT_EQ(sample.client_x, 200);
    EXPECT_EQ(sample.client_y, 150);
    EXPECT_DOUBLE_EQ(sample.pressure, c.pressure);
    EXPECT_FLOAT_EQ(sample.azimuth, c.azimuth);
    EXPECT_FLOAT_EQ(sample.altitude, c.altitude);
    EXPECT_EQ(sample.cursor, 1u);
    EXPECT_EQ(sample.buttons, 2u);
  }
}

TEST_F(QuivraImplTest, HalfPressureIsAboutOneHalf) {
  auto quivra = NewQuivra();
  ASSERT_TRUE(quivra->Open(window, false, false));
  // 512 / 1023 is about 0.5005, which is within 0.001 of one half.
  QueueFakePacket({0, 0, 0, 0, 512, 0, 0, 0});
  PenSample sample = UNTOUCHED;
  ASSERT_TRUE(quivra->ReadSample(sample));
  EXPECT_NEAR(sample.pressure, 0.5, 0.001);
}

TEST_F(QuivraImplTest, ReadSampleTakesTheOldestPacketAndDropsTheRest) {
  auto quivra = NewQuivra();
  ASSERT_TRUE(quivra->Open(window, false, false));
  // Five packets, x from 1000 to 1004, oldest first.
  for (int i = 0; i < 5; ++i) QueueFakePacket({1, 0, 1000 + i, 500, 0, 0, 0, 0});

  PenSample sample = UNTOUCHED;
  ASSERT_TRUE(quivra->ReadSample(sample));
  EXPECT_EQ(sample.screen_x, 1000);
  // The first read takes x 1000, and its drain with count 1024 empties the other four.
  EXPECT_EQ(fake_tablet.queued, 0);

  const PenSample before = sample;
  // With the queue empty the read fails and the sample is left as it was.
  EXPECT_FALSE(quivra->ReadSample(sample));
  EXPECT_TRUE(SameSample(sample, before));

  // A packet that arrives after the drain is the next one read.
  QueueFakePacket({1, 0, 2000, 500, 0, 0, 0, 0});
  ASSERT_TRUE(quivra->ReadSample(sample));
  EXPECT_EQ(sample.screen_x, 2000);
}

TEST_F(QuivraImplTest, OpenReportsNoTablet) {
  struct Case {
    const char* name;
    bool service_present;
    bool open_refused;
    int open_calls;
  };
  const Case cases[] = {
      {"no service", false, false, 0},
      {"context refused", true, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp runs once per test, so the fake is reset for each case here.
    fake_tablet = FakeTablet{};
    fake_tablet.service_present = c.service_present;
    fake_tablet.open_refused = c.open_refused;
    auto quivra = NewQuivra();
    // With no service, Open returns after the first probe; when the context is refused, WTOpenA is
    // called once and returns null.
    EXPECT_FALSE(quivra->Open(window, true, false));
    EXPECT_EQ(quivra->context, nullptr);
    // The window is stored before the probe, so it is set even when Open fails.
    EXPECT_EQ(quivra->window, window);
    EXPECT_EQ(fake_tablet.open_calls, c.open_calls);
    if (!c.service_present) {
      // Only the presence probe ran, so the flags and scales keep their initial zeros.
      EXPECT_EQ(fake_tablet.info_calls, 1);
      EXPECT_EQ(quivra->HasOrientation(), 0);
      EXPECT_EQ(quivra->HasPressure(), 0);
      EXPECT_EQ(quivra->azimuth_scale, 0.0f);
      EXPECT_EQ(quivra->altitude_scale, 0.0f);
      EXPECT_EQ(quivra->pressure_scale, 0.0);
    }

    // Without a context nothing is read, whatever the device holds.
    QueueFakePacket({1, 0, 10, 10, 0, 0, 0, 0});
    // Without a context, ReadSample returns before it looks at the queue.
    PenSample sample = UNTOUCHED;
    EXPECT_FALSE(quivra->ReadSample(sample));
    EXPECT_TRUE(SameSample(sample, UNTOUCHED));
  }
}

TEST_F(QuivraImplTest, FailedScreenToClientThrowsZeroAndKeepsTheQueue) {
  auto quivra = NewQuivra();
  ASSERT_TRUE(quivra->Open(window, false, false));
  for (int i = 0; i < 3; ++i) QueueFakePacket({4, 1, 640 + i, 480, 1023, 900, 450, 0});
  // Three packets are queued; mapping to the window will now fail.
  fake_tablet.screen_to_client_fails = true;

  PenSample sample = UNTOUCHED;
  int thrown = -1;
  try {
    quivra->ReadSample(sample);
  } catch (int error) {
    thrown = error;
  }
  // The screen fields are written before the throw, and the drain that follows a successful read
  // never runs.
  EXPECT_EQ(thrown, 0);

  PenSample expected = UNTOUCHED;
  expected.screen_x = 640;
  expected.screen_y = 480;
  EXPECT_TRUE(SameSample(sample, expected));
  // Only the packet that was read left the queue: 3 - 1 = 2.
  EXPECT_EQ(fake_tablet.queued, 2);
}

TEST_F(QuivraImplTest, EveryOpenedContextIsClosed) {
  Quivra* quivra = getQuivraImpl();
  ASSERT_NE(quivra, nullptr);
  ASSERT_TRUE(quivra->Open(window, false, false));
  // The second Open closes the first context, so only one stays open.
  ASSERT_TRUE(quivra->Open(window, false, false));
  EXPECT_EQ(fake_tablet.open_contexts, 1);
  // The virtual destructor reaches ~QuivraImpl, which closes the context.
  delete quivra;  // through the interface, as a caller does
  EXPECT_EQ(fake_tablet.open_contexts, 0);
}

}  // namespace
