#include "midi/audio_output.h"

#include <algorithm>
#include <cstdlib>

namespace battues {

namespace {
constexpr const char* preferred_drivers[] = {"pulseaudio", "alsa"};
constexpr const char* driver_setting = "audio.driver";
constexpr const char* file_driver = "file";

void collectOption(void* data, const char*, const char* option) {
    static_cast<std::vector<std::string>*>(data)->emplace_back(option);
}
}  // namespace

std::vector<std::string> audioDriverOrder(fluid_settings_t* settings) {
    std::vector<std::string> available;
    fluid_settings_foreach_option(settings, driver_setting, &available, &collectOption);
    std::vector<std::string> order;
    for (const char* name : preferred_drivers)
        if (std::find(available.begin(), available.end(), name) != available.end())
            order.emplace_back(name);
    for (const auto& name : available)
        if (name != file_driver && std::find(order.begin(), order.end(), name) == order.end())
            order.push_back(name);
    return order;
}

fluid::AudioDriver startAudioDriver(fluid_settings_t* settings, fluid_synth_t* synth,
                                    const std::string& driver_name) {
    // A JACK client must not launch a JACK server of its own as a side effect of trying it.
    if (driver_name == "jack") setenv("JACK_NO_START_SERVER", "1", 0);
    if (fluid_settings_setstr(settings, driver_setting, driver_name.c_str()) != FLUID_OK)
        return nullptr;
    return fluid::AudioDriver(new_fluid_audio_driver(settings, synth));
}

}  // namespace battues
