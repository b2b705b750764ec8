#include "sound/audio_output.h"

#include <algorithm>

namespace battues {

namespace {
constexpr const char* desktop_drivers[] = {"pulseaudio", "pipewire", "alsa"};
constexpr const char* driver_setting = "audio.driver";

void collectOption(void* data, const char*, const char* option) {
    static_cast<std::vector<std::string>*>(data)->emplace_back(option);
}
}  // namespace

std::vector<std::string> audioDriverOrder(fluid_settings_t* settings) {
    std::vector<std::string> available;
    fluid_settings_foreach_option(settings, driver_setting, &available, &collectOption);
    std::vector<std::string> order;
    for (const char* name : desktop_drivers)
        if (std::find(available.begin(), available.end(), name) != available.end())
            order.emplace_back(name);
    return order;
}

fluid::AudioDriver startAudioDriver(fluid_settings_t* settings, fluid_synth_t* synth,
                                    const std::string& driver_name) {
    if (fluid_settings_setstr(settings, driver_setting, driver_name.c_str()) != FLUID_OK)
        return nullptr;
    return fluid::AudioDriver(new_fluid_audio_driver(settings, synth));
}

}  // namespace battues
