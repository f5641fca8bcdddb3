/*
 * Builds test networks from engine objects and patches, and makes the noise used as an impulse
 * response. Each builder adds its own AUDIO_RECEIVE and AUDIO_SEND to the given network.
 */
#include "HeavyNetworks.h"

#include <cmath>
#include <random>

std::vector<float> DecayingNoise(std::size_t count, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> x(count);
    // exp(-6.9) is about 0.001, or -60 dB, which the envelope approaches at the end; halfway it is
    // about 0.032, or -30 dB.
    for (std::size_t j = 0; j < count; ++j)
        x[j] = value(rng) * static_cast<float>(std::exp(-6.9 * static_cast<double>(j) / count));
    return x;
}

void AddConvolver(Network& net, const std::vector<float>& response, int fftSize)
{
    const int rx = net.Make(L"AUDIO_RECEIVE");
    const int conv = net.Make(L"CONVOLVER");
    net.SetInt(conv, L"FFT_SIZE", fftSize);
    const int element = net.Make(L"CONVOLVER_ELEMENT");
    net.SetBulk(element, L"IR", response);
    net.Append(conv, element);
    net.Patch(rx, L"RECEIVE", conv, L"INPUT");
    net.Patch(element, L"OUTPUT", net.Make(L"AUDIO_SEND"), L"SEND");
}

void AddRecordingTableReaders(Network& net, int readers, int accuracy)
{
    const int rx = net.Make(L"AUDIO_RECEIVE");
    const int table = net.Make(L"WAVETABLE_REC");
    net.Set(table, L"BUF_SIZE", 100.0f);
    net.SetInt(table, L"ACCURACY", accuracy);
    net.Patch(rx, L"RECEIVE", table, L"INPUT");
    const int send = net.Make(L"AUDIO_SEND");
    for (int i = 0; i < readers; ++i) {
        const int reader = net.Make(L"WAVE_READER");
        // The base positions lie 0.23 apart, so reader 3 starts from 0.69, and the shared input
        // then moves them all together.
        net.Base(reader, L"POSITION", 0.23f * static_cast<float>(i));
        net.Patch(rx, L"RECEIVE", reader, L"POSITION", 10.0f);
        net.Append(table, reader);
        // The gains add up to 1, so the mix is no louder than the loudest reader.
        net.Patch(reader, L"OUTPUT", send, L"SEND", 1.0f / static_cast<float>(readers));
    }
}
