// The mapping of stamps onto sequencer ticks and how it tells a drift, the FluidSynth port's
// no-device path and its advice, and what the pulse stream and probe say of a server that is not
// there.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <utility>
#include <vector>

#include "sound/fluidsynth_engine.h"
#include "sound/fluidsynth_port.h"
#include "sound/pulse_output.h"
#include "sound/pulse_probe.h"
#include "sound/tick_mapping.h"
#include "midi/tmidi.h"

namespace battues {
namespace {

using namespace std::chrono_literals;
constexpr auto latency = 30ms;
const TimelinePoint anchor_time = TimelinePoint{} + 1000s;

struct MappingCase {
    const char* what;
    TickMapping::Tick anchor_tick;
    std::chrono::microseconds stamp_after_anchor;
    TickMapping::Tick expected;
};

class TickMappingTest : public ::testing::TestWithParam<MappingCase> {};

TEST_P(TickMappingTest, PlacesStampAtAnchorPlusOffsetPlusLatency) {
    const auto& c = GetParam();
    TickMapping mapping(latency);
    mapping.anchor(anchor_time, static_cast<double>(c.anchor_tick));
    EXPECT_EQ(mapping.tickFor(anchor_time + c.stamp_after_anchor), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TickMappingTest,
    ::testing::Values(
        MappingCase{"at the anchor", 500, 0us, 530},
        MappingCase{"later stamps keep their spacing", 500, 449'000us, 979},
        MappingCase{"rounded to the nearest ms", 500, 1'499us, 531},
        MappingCase{"half a ms rounds up", 500, 1'500us, 532},
        MappingCase{"a stamp slightly before the anchor", 500, -10'000us, 520},
        MappingCase{"across the wrap of the tick counter", 0xFFFFFFF0u, 0us, 14}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(TickMappingTest, AnchorsBetweenTicksAndTellsHowFarWhatIsHeardDrifted) {
    TickMapping mapping(latency);
    // Tick 700.25 heard at the anchor: tick 700 was heard a quarter ms before it.
    mapping.anchor(anchor_time, 700.25);
    EXPECT_EQ(mapping.tickFor(anchor_time - 250us), 730u);
    EXPECT_NEAR(mapping.driftAt(anchor_time + 100ms, 800.25), 0.0, 1e-3);
    EXPECT_NEAR(mapping.driftAt(anchor_time + 400ms, 800.25), -300.0, 1e-3);  // stood still
    EXPECT_NEAR(mapping.driftAt(anchor_time + 10ms, 722.25), 12.0, 1e-3);     // ran ahead
    mapping.anchor(anchor_time, 4294967295.5);                                  // across the wrap
    EXPECT_NEAR(mapping.driftAt(anchor_time + 10ms, 4294967305.5), 0.0, 1e-3);
    EXPECT_EQ(mapping.tickFor(anchor_time + 10ms), 40u);  // 2^32 - 1 + 10.5 + 30, rounded, wrapped
}

TEST(FluidSynthPortTest, WithoutSoundFontThereIsNoDeviceAndTheMessageNamesThePackage) {
    const auto empty_dir = std::filesystem::temp_directory_path() / "battues-no-soundfont";
    std::filesystem::create_directories(empty_dir);
    std::ostringstream diagnostics;
    FluidSynthPort port({(empty_dir / "default-GM.sf2").string()}, diagnostics);

    EXPECT_EQ(port.countOutputDevices(), 0);
    EXPECT_EQ(port.countOutputDevices(), 0);  // set up once: the message is not repeated
    MidiHandle handle = 0;
    EXPECT_EQ(port.open(handle), midi_error_no_device);
    EXPECT_EQ(handle, 0u);
    const std::string text = diagnostics.str();
    EXPECT_NE(text.find("no General MIDI SoundFont found"), std::string::npos) << text;
    EXPECT_NE(text.find((empty_dir / "default-GM.sf2").string()), std::string::npos) << text;
    EXPECT_NE(text.find("sudo apt install timgm6mb-soundfont"), std::string::npos) << text;
    EXPECT_EQ(text.find("Aucun"), std::string::npos);  // the window's message is TMidi's business
    EXPECT_EQ(text.find("battues:"), text.rfind("battues:"));
}

TEST(FluidSynthPortTest, TheEngineTriesTheCardItselfLastAndAdvisesASoundServer) {
    FluidSynthEngine engine({});
    engine.setUp();  // no SoundFont: the settings, and with them the drivers, are there all the same
    const auto order = engine.driverOrder();
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.back(), engine.directCardDriver());
    EXPECT_NE(engine.noOutputAdvice().find("sudo apt install pulseaudio"), std::string::npos) << engine.noOutputAdvice();
}

TEST(FluidSynthPortTest, EmptyOrUnknownHandlesAreRejected) {
    std::ostringstream diagnostics;
    FluidSynthPort port({}, diagnostics);
    const auto note_on = packShortMessage(midi_numbers::note_on_status, 84, midi_numbers::velocity);
    const auto now = std::chrono::steady_clock::now();
    EXPECT_EQ(port.send(0, note_on, now), midi_error_invalid_handle);
    EXPECT_EQ(port.send(1, note_on, now), midi_error_invalid_handle);
    EXPECT_EQ(port.close(0), midi_error_invalid_handle);
    EXPECT_EQ(port.close(1), midi_error_invalid_handle);
}

TEST(PulseOutputTest, AServerThatIsNotThereIsToldInLibpulsesWords) {
    // A socket where no server listens: libpulse's reason must reach whoever explains the silence.
    const auto socket = std::filesystem::temp_directory_path() / "battues-no-server-here";
    ASSERT_EQ(setenv("PULSE_SERVER", ("unix:" + socket.string()).c_str(), 1), 0);
    std::string probe_said;
    EXPECT_FALSE(pulseServerAnswers(1000ms, probe_said));
    std::string stream_said;
    const auto output = PulseOutput::start([](float*, std::size_t) {}, [] {}, 1000ms, stream_said);
    EXPECT_EQ(output, nullptr);
    unsetenv("PULSE_SERVER");
    for (const auto& said : {probe_said, stream_said})
        EXPECT_EQ(said, "the connection to the sound server: Connection refused");
}

}  // namespace
}  // namespace battues
