#include "winsound/wasapi_device.h"

#include <windows.h>
#include <audioclient.h>
#include <avrt.h>
#include <mmdeviceapi.h>
#include <wrl/client.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <thread>

#include "windows/platform/com_apartment.h"

namespace battues {

namespace {

using Microsoft::WRL::ComPtr;

// REFERENCE_TIME counts units of 100 ns, so the 30 ms of buffer_ms become 300000.
constexpr REFERENCE_TIME hns_per_ms = 10000;
constexpr double hns_per_second = 1e7;
constexpr double ms_per_second = 1000.0;
constexpr WORD stereo = 2;
constexpr WORD float_bits = 32;
// The stream's thread looks at its clock at least this often, even when the endpoint does not
// wake it (a stalled device), so that what is heard never rests on an old report for long.
constexpr DWORD wake_interval_ms = 10;
// KSDATAFORMAT_SUBTYPE_IEEE_FLOAT, spelt out: MinGW's header gives it only with initguid.
constexpr GUID float_subformat = {0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
// The multimedia class scheduler's task for a thread that must never miss its period.
constexpr const wchar_t* render_task = L"Pro Audio";

// Every failure text has this form, with the code as eight hex digits: E_FAIL reads 0x80004005. A
// text longer than the array is cut short, not overrun.
std::string failure(const char* call, HRESULT result) {
    char text[96];
    std::snprintf(text, sizeof text, "%s failed (HRESULT 0x%08lX)", call, static_cast<unsigned long>(result));
    return text;
}

// The default render endpoint's audio client; on failure says which call failed.
HRESULT defaultClient(ComPtr<IAudioClient>& client, std::string& problem) {
    ComPtr<IMMDeviceEnumerator> enumerator;
    HRESULT result = CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, IID_PPV_ARGS(&enumerator));
    // The comma operator stores the message first and then returns the HRESULT, so that both come
    // out of one statement.
    if (FAILED(result)) return problem = failure("CoCreateInstance(MMDeviceEnumerator)", result), result;
    ComPtr<IMMDevice> endpoint;
    result = enumerator->GetDefaultAudioEndpoint(eRender, eConsole, &endpoint);
    if (FAILED(result)) return problem = "no audio endpoint: " + failure("GetDefaultAudioEndpoint", result), result;
    result = endpoint->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, reinterpret_cast<void**>(client.GetAddressOf()));
    if (FAILED(result)) problem = failure("IMMDevice::Activate", result);
    return result;
}

// Stereo float frames at `rate`, as the mixer renders them; shared mode converts them to the
// endpoint's own format.
WAVEFORMATEXTENSIBLE streamFormat(int rate) {
    WAVEFORMATEXTENSIBLE format{};
    format.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    format.Format.nChannels = stereo;
    format.Format.nSamplesPerSec = static_cast<DWORD>(rate);
    format.Format.wBitsPerSample = float_bits;
    // Bytes in one frame of both channels: 2 * 32 / 8 = 8. At a rate of 48000 the next line then
    // gives 384000 bytes a second.
    format.Format.nBlockAlign = stereo * float_bits / 8;
    format.Format.nAvgBytesPerSec = format.Format.nSamplesPerSec * format.Format.nBlockAlign;
    // The size counts only the bytes that follow the basic WAVEFORMATEX, which is how the
    // extensible form is declared.
    format.Format.cbSize = sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX);
    format.Samples.wValidBitsPerSample = float_bits;
    format.dwChannelMask = SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT;
    format.SubFormat = float_subformat;
    return format;
}

class WasapiStream final : public AudioStream {
public:
    WasapiStream(int rate, AudioDevice::Render render, AudioDevice::Notice notice)
        : rate_(rate), notice_(std::move(notice)), render_(std::move(render)) {}

    ~WasapiStream() override {
        {
            MutexLock lock(state_mutex_);
            stopping_ = true;
        }
        if (command_event_) SetEvent(command_event_);
        if (thread_.joinable()) thread_.join();
        if (command_event_) CloseHandle(command_event_);
        if (buffer_event_) CloseHandle(buffer_event_);
    }
    WasapiStream(const WasapiStream&) = delete;
    WasapiStream& operator=(const WasapiStream&) = delete;

    // Starts the stream's thread and waits until it has set the stream up; false, with why,
    // when it could not.
    bool start(std::string& problem) EXCLUDES(state_mutex_) {
        buffer_event_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        command_event_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        if (!buffer_event_ || !command_event_) return problem = failure("CreateEvent", HRESULT_FROM_WIN32(GetLastError())), false;
        thread_ = std::thread([this] { run(); });
        MutexLock lock(state_mutex_);
        while (set_up_ == SetUp::waiting) state_mutex_.wait(set_up_changed_);
        problem = problem_;
        return set_up_ == SetUp::ready;
    }

    std::optional<double> heardMs() const override EXCLUDES(state_mutex_) {
        MutexLock lock(state_mutex_);
        if (!clock_known_ || !want_playing_) return std::nullopt;
        return reported_heard_ms_ +
               std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - reported_at_).count();
    }
    bool failed() const override { return failed_.load(); }

    void setPlaying(bool playing) override EXCLUDES(state_mutex_) {
        {
            MutexLock lock(state_mutex_);
            want_playing_ = playing;
            // The clock read before a pause says nothing of the next run: wait for a fresh report.
            clock_known_ = false;
        }
        SetEvent(command_event_);
    }

    void stopRendering() override EXCLUDES(render_mutex_) {
        MutexLock lock(render_mutex_);
        rendering_ = false;
    }

private:
    enum class SetUp { waiting, ready, failed };

    void run() EXCLUDES(state_mutex_, render_mutex_) {
        stream_thread_.claim();
        win32::ComApartment apartment(COINIT_MULTITHREADED);
        DWORD task_index = 0;
        const HANDLE task = AvSetMmThreadCharacteristicsW(render_task, &task_index);
        std::string problem;
        HRESULT result = apartment.result();
        if (FAILED(result)) problem = failure("CoInitializeEx", result);
        else result = setUpClient(problem);
        {
            MutexLock lock(state_mutex_);
            set_up_ = SUCCEEDED(result) ? SetUp::ready : SetUp::failed;
            problem_ = problem;
        }
        set_up_changed_.notify_all();
        if (SUCCEEDED(result) && FAILED(serve())) {
            failed_ = true;
            if (notice_) notice_();
        }
        if (client_ && started_) client_->Stop();
        // COM objects go before the apartment does.
        clock_.Reset();
        renderer_.Reset();
        client_.Reset();
        if (task) AvRevertMmThreadCharacteristics(task);
    }

    HRESULT setUpClient(std::string& problem) REQUIRES(stream_thread_) {
        HRESULT result = defaultClient(client_, problem);
        if (FAILED(result)) return result;
        const WAVEFORMATEXTENSIBLE format = streamFormat(rate_);
        const DWORD flags =
            AUDCLNT_STREAMFLAGS_EVENTCALLBACK | AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM | AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY;
        result = client_->Initialize(AUDCLNT_SHAREMODE_SHARED, flags, WasapiDevice::buffer_ms * hns_per_ms, 0,
                                     &format.Format, nullptr);
        if (FAILED(result)) return problem = failure("IAudioClient::Initialize", result), result;
        if (FAILED(result = client_->SetEventHandle(buffer_event_)))
            return problem = failure("IAudioClient::SetEventHandle", result), result;
        if (FAILED(result = client_->GetBufferSize(&buffer_frames_)))
            return problem = failure("IAudioClient::GetBufferSize", result), result;
        if (FAILED(result = client_->GetService(IID_PPV_ARGS(&renderer_))))
            return problem = failure("IAudioClient::GetService(IAudioRenderClient)", result), result;
        if (FAILED(result = client_->GetService(IID_PPV_ARGS(&clock_))))
            return problem = failure("IAudioClient::GetService(IAudioClock)", result), result;
        if (FAILED(result = clock_->GetFrequency(&clock_frequency_)))
            return problem = failure("IAudioClock::GetFrequency", result), result;
        queued_frames_ = std::min<UINT32>(buffer_frames_, static_cast<UINT32>(rate_ * WasapiDevice::queued_ms / 1000));
        return S_OK;
    }

    // Until the stream is closed, or fails.
    HRESULT serve() REQUIRES(stream_thread_) EXCLUDES(state_mutex_, render_mutex_) {
        const HANDLE events[] = {command_event_, buffer_event_};
        for (;;) {
            // Paused, the thread sleeps until told otherwise: a silent program costs nothing.
            WaitForMultipleObjects(static_cast<DWORD>(std::size(events)), events, FALSE, started_ ? wake_interval_ms : INFINITE);
            bool playing = false;
            {
                MutexLock lock(state_mutex_);
                if (stopping_) return S_OK;
                playing = want_playing_;
            }
            HRESULT result = S_OK;
            if (playing && !started_) {
                result = startPlaying();
            } else if (!playing && started_) {
                result = client_->Stop();
                started_ = false;
            } else if (started_) {
                result = fill();
            }
            if (SUCCEEDED(result) && started_) result = readClock();
            if (FAILED(result)) return result;
        }
    }

    HRESULT startPlaying() REQUIRES(stream_thread_) EXCLUDES(state_mutex_, render_mutex_) {
        UINT64 position = 0, counter = 0;
        HRESULT result = clock_->GetPosition(&position, &counter);
        if (FAILED(result)) return result;
        {
            MutexLock lock(state_mutex_);
            position_at_start_ = position;
        }
        if (FAILED(result = fill())) return result;
        if (FAILED(result = client_->Start())) return result;
        started_ = true;
        return S_OK;
    }

    // Tops the queue up to queued_frames_ ahead of the endpoint.
    HRESULT fill() REQUIRES(stream_thread_) EXCLUDES(state_mutex_, render_mutex_) {
        UINT32 padding = 0;
        HRESULT result = client_->GetCurrentPadding(&padding);
        if (FAILED(result)) return result;
        if (padding >= queued_frames_) return S_OK;
        const UINT32 frames = queued_frames_ - padding;
        BYTE* data = nullptr;
        if (FAILED(result = renderer_->GetBuffer(frames, &data))) return result;
        {
            MutexLock lock(render_mutex_);
            if (rendering_) render_(reinterpret_cast<float*>(data), frames);
            else std::memset(data, 0, static_cast<std::size_t>(frames) * stereo * sizeof(float));
        }
        return renderer_->ReleaseBuffer(frames, 0);
    }

    // What the endpoint plays now, as of the performance counter's reading that it gives.
    HRESULT readClock() REQUIRES(stream_thread_) EXCLUDES(state_mutex_) {
        UINT64 position = 0, counter_hns = 0;
        const HRESULT result = clock_->GetPosition(&position, &counter_hns);
        if (FAILED(result)) return result;
        LARGE_INTEGER now{}, frequency{};
        QueryPerformanceCounter(&now);
        QueryPerformanceFrequency(&frequency);
        const double now_hns = static_cast<double>(now.QuadPart) * hns_per_second / static_cast<double>(frequency.QuadPart);
        const double age_ms = std::max(0.0, (now_hns - static_cast<double>(counter_hns)) * ms_per_second / hns_per_second);
        const auto read_at = std::chrono::steady_clock::now() -
                             std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                 std::chrono::duration<double, std::milli>(age_ms));
        bool became_known = false;
        {
            MutexLock lock(state_mutex_);
            reported_heard_ms_ = static_cast<double>(position) * ms_per_second / static_cast<double>(clock_frequency_);
            reported_at_ = read_at;
            // Known once the endpoint is seen playing this run: its position has moved.
            if (!clock_known_ && want_playing_ && position > position_at_start_) clock_known_ = became_known = true;
        }
        if (became_known && notice_) notice_();
        return S_OK;
    }

    const int rate_;
    std::thread thread_;
    // Made before the thread starts, closed after it has ended.
    HANDLE buffer_event_ = nullptr;   // set by the endpoint when it wants frames
    HANDLE command_event_ = nullptr;  // set by setPlaying and the destructor

    // What the stream's thread alone touches, once it runs.
    ThreadRole stream_thread_;
    AudioDevice::Notice notice_ GUARDED_BY(stream_thread_);
    ComPtr<IAudioClient> client_ GUARDED_BY(stream_thread_);
    ComPtr<IAudioRenderClient> renderer_ GUARDED_BY(stream_thread_);
    ComPtr<IAudioClock> clock_ GUARDED_BY(stream_thread_);
    UINT32 buffer_frames_ GUARDED_BY(stream_thread_) = 0;
    UINT32 queued_frames_ GUARDED_BY(stream_thread_) = 0;
    UINT64 clock_frequency_ GUARDED_BY(stream_thread_) = 1;
    bool started_ GUARDED_BY(stream_thread_) = false;

    // What the stream's thread and its callers share. Held briefly; no other lock is taken
    // under it, and nothing is called under it.
    mutable Mutex state_mutex_;
    std::condition_variable_any set_up_changed_;
    SetUp set_up_ GUARDED_BY(state_mutex_) = SetUp::waiting;
    std::string problem_ GUARDED_BY(state_mutex_);
    bool want_playing_ GUARDED_BY(state_mutex_) = false;
    bool stopping_ GUARDED_BY(state_mutex_) = false;
    bool clock_known_ GUARDED_BY(state_mutex_) = false;
    UINT64 position_at_start_ GUARDED_BY(state_mutex_) = 0;
    double reported_heard_ms_ GUARDED_BY(state_mutex_) = 0;
    std::chrono::steady_clock::time_point reported_at_ GUARDED_BY(state_mutex_){};

    // Held while rendering, so that stopRendering() returns only once no render runs. A render
    // takes the sequencer's lock under it.
    Mutex render_mutex_;
    AudioDevice::Render render_ GUARDED_BY(render_mutex_);
    bool rendering_ GUARDED_BY(render_mutex_) = true;

    // Atomic because the stream's thread writes it while failed() reads it without a lock.
    std::atomic<bool> failed_{false};
};

}  // namespace

bool WasapiDevice::available() {
    std::string problem;
    // On a thread of its own: COM's apartment of the caller's thread is the window's business.
    std::thread probe([&problem] {
        win32::ComApartment apartment(COINIT_MULTITHREADED);
        if (FAILED(apartment.result())) {
            problem = failure("CoInitializeEx", apartment.result());
            return;
        }
        ComPtr<IAudioClient> client;
        if (FAILED(defaultClient(client, problem))) return;
        WAVEFORMATEX* mix_format = nullptr;
        const HRESULT result = client->GetMixFormat(&mix_format);
        CoTaskMemFree(mix_format);
        if (FAILED(result)) problem = failure("IAudioClient::GetMixFormat", result);
    });
    probe.join();
    setProblem(problem);
    return problem.empty();
}

// Returns a paused stream, or null with the reason kept for lastProblem. A success stores an empty
// text, clearing an earlier problem. On failure the stream's destructor joins its thread before
// this returns.
std::unique_ptr<AudioStream> WasapiDevice::open(int rate, Render render, Notice notice) {
    auto stream = std::make_unique<WasapiStream>(rate, std::move(render), std::move(notice));
    std::string problem;
    const bool started = stream->start(problem);
    setProblem(problem);
    if (!started) return nullptr;
    return stream;
}

std::string WasapiDevice::lastProblem() const {
    MutexLock lock(mutex_);
    return problem_;
}

void WasapiDevice::setProblem(std::string problem) {
    MutexLock lock(mutex_);
    problem_ = std::move(problem);
}

}  // namespace battues
