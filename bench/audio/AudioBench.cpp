// The mix the audio device asks for: one device buffer summed from every voice with the limiter, and a
// sound started on a free voice, with the heap allocations each makes (none are allowed: the mix runs on the
// audio thread, and a sound starts in every frame of busy play).

#include "bench/common/AllocationCounter.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/SoundSynth.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int kBufferFrames = 1024;
constexpr int kVoices = 32;

template <class Body>
void Measure(benchmark::State& state, Body&& body)
{
    long long allocations = 0;
    long long rounds = 0;
    for (auto _ : state)
    {
        const auto before = static_cast<long long>(pv::bench::AllocationCount());
        body();
        allocations += static_cast<long long>(pv::bench::AllocationCount()) - before;
        ++rounds;
    }
    state.counters["allocs_per_call"] = static_cast<double>(allocations) / static_cast<double>(rounds);
}

/// A buffer with every voice busy on a loud clip as long as the buffer (started again for each buffer), the
/// music under them, the limiter at work.
void bench_mix_buffer_all_voices(benchmark::State& state)
{
    const pv::AudioClip loud("loud", std::vector<float>(kBufferFrames, 0.8f));
    const pv::AudioClip music = pv::SoundSynth::BuildMusic();
    pv::AudioMixer mixer(kVoices);
    mixer.SetMusic(&music, 0.6f);
    std::vector<std::int16_t> out(2 * kBufferFrames);
    int busy = 0;
    Measure(state,
            [&]
            {
                for (int i = 0; i < kVoices; ++i)
                    mixer.Play(loud, 1.0f);
                busy = mixer.ActiveVoices();
                mixer.Mix(out.data(), kBufferFrames, 2);
            });
    state.counters["voices"] = busy;
    benchmark::DoNotOptimize(out.data());
}
BENCHMARK(bench_mix_buffer_all_voices)->Unit(benchmark::kMicrosecond);

/// A sound started on a free voice and stopped again.
void bench_start_a_sound(benchmark::State& state)
{
    const pv::AudioClip click = pv::SoundSynth::BuildEffect("click");
    pv::AudioMixer mixer(kVoices);
    Measure(state,
            [&]
            {
                mixer.Play(click, 1.0f);
                mixer.Stop(click);
            });
}
BENCHMARK(bench_start_a_sound)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
