// The FluidSynth port's scheduling rule (stamps mapped onto sequencer ticks, never in the past)
// and its no-device path, without any sound server.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "midi/fluidsynth_port.h"
#include "midi/tick_mapping.h"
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
    TickMapping::Tick current;
    TickMapping::Tick expected;
};

class TickMappingTest : public ::testing::TestWithParam<MappingCase> {};

TEST_P(TickMappingTest, PlacesStampAtAnchorPlusOffsetPlusLatency) {
    const auto& c = GetParam();
    TickMapping mapping(latency);
    mapping.anchor(anchor_time, c.anchor_tick);
    EXPECT_EQ(mapping.tickFor(anchor_time + c.stamp_after_anchor, c.current), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TickMappingTest,
    ::testing::Values(
        MappingCase{"at the anchor", 500, 0us, 500, 530},
        MappingCase{"later stamps keep their spacing", 500, 449'000us, 700, 979},
        MappingCase{"rounded to the nearest ms", 500, 1'499us, 500, 531},
        MappingCase{"half a ms rounds up", 500, 1'500us, 500, 532},
        MappingCase{"a stamp slightly before the anchor", 500, -10'000us, 500, 520},
        MappingCase{"a stamp the sequencer has passed plays now", 500, -40'000us, 500, 500},
        MappingCase{"a late stamp never goes behind the present", 500, 100'000us, 700, 700},
        MappingCase{"across the wrap of the tick counter", 0xFFFFFFF0u, 0us, 0xFFFFFFF8u, 14},
        MappingCase{"in the past across the wrap", 0xFFFFFFF0u, -30'000us, 5, 5}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(TickMappingTest, ReanchoringMovesTheWholeSchedule) {
    TickMapping mapping(latency);
    mapping.anchor(anchor_time, 100);
    mapping.anchor(anchor_time + 10s, 2000);
    EXPECT_EQ(mapping.tickFor(anchor_time + 10s + 259ms, 2000), 2000u + 259u + 30u);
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

}  // namespace
}  // namespace battues
