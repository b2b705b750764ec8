// The mapping of stamps onto sequencer ticks and how it tells a drift, and the FluidSynth
// port's no-device path, without any sound server.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <utility>
#include <vector>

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
    TickMapping::Tick expected;
};

class TickMappingTest : public ::testing::TestWithParam<MappingCase> {};

TEST_P(TickMappingTest, PlacesStampAtAnchorPlusOffsetPlusLatency) {
    const auto& c = GetParam();
    TickMapping mapping(latency);
    mapping.anchor(anchor_time, c.anchor_tick);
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

struct DriftCase {
    const char* what;
    TickMapping::Tick anchor_tick;
    std::vector<std::pair<int, int>> readings;  // (ms after the anchor, ticks rendered since)
    bool drifted_at_last;
};

class DriftTest : public ::testing::TestWithParam<DriftCase> {};

// Readings of an output with 22 ms periods and the port's latency.
TEST_P(DriftTest, TellsADriftOfMoreThanAPeriodFromTheSawtooth) {
    const auto& c = GetParam();
    constexpr auto period = 22ms;
    TickMapping mapping(SequencedPort::latency);
    mapping.anchor(anchor_time, c.anchor_tick);
    bool drifted = false;
    for (const auto& [at_ms, rendered] : c.readings)
        drifted = mapping.drifted(anchor_time + std::chrono::milliseconds(at_ms),
                                  c.anchor_tick + static_cast<TickMapping::Tick>(rendered), period);
    EXPECT_EQ(drifted, c.drifted_at_last) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DriftTest,
    ::testing::Values(
        DriftCase{"bursts of one period in real time", 1000, {{1, 22}, {21, 22}, {23, 44}, {43, 44}, {45, 66}, {65, 66}}, false},
        DriftCase{"a lead within the latency", 1000, {{1, 22}, {5, 26}, {10, 35}}, false},
        DriftCase{"the tick stands still a period past a due burst", 1000, {{1, 22}, {21, 22}, {30, 22}, {72, 22}}, true},
        DriftCase{"a slow start: the tick stands still from the first reading", 1000, {{5, 0}, {40, 0}, {80, 0}}, true},
        DriftCase{"a burst late by less than a period", 1000, {{1, 22}, {21, 22}, {40, 22}}, false},
        DriftCase{"a lead that takes a note's whole latency", 1000, {{1, 22}, {10, 70}}, true},
        DriftCase{"in time across the wrap of the tick counter", 0xFFFFFFF0u, {{1, 22}, {21, 22}, {23, 44}}, false},
        DriftCase{"a stall across the wrap of the tick counter", 0xFFFFFFF0u, {{1, 22}, {21, 22}, {80, 22}}, true}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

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
