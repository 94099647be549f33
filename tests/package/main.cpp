/*
 * Plays the part of a host program: it creates the engine, copies a file of blocks through a
 * session into an image, checks that an unknown drive is refused, and burns two WAV files onto a
 * simulated disc to read them back. Expect ends the process at the first failed step, so later
 * steps can rely on earlier ones. The engine must be let go before the DLL is asked whether it can
 * unload.
 */
#include "sim/recorder/discs.h"
#include "sim/recorder/recorder.h"

#include <tessaly/burn.h>
#include <tessaly/class_ids.h>
#include <tessaly/host/com_object.h>
#include <tessaly/host/create_object.h>
#include <tessaly/host/device_object.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <string>

using tessaly::host::ComPtr;

HRESULT BurnAudioCd(const ComPtr<XOVIDeviceMgr>& engine, const char* drive, std::span<const char*> wavFiles);

namespace {

// std::exit does not unwind the stack, so after a failure the callers' ComPtrs are not released.
void Expect(bool holds, const char* what) {
    if (holds)
        return;
    std::fprintf(stderr, "my-host: %s failed\n", what);
    std::exit(EXIT_FAILURE);
}

ComPtr<XOVIDeviceMgr> CreateEngine() {
    ComPtr<XOVIDeviceMgr> engine;
    Expect(tessaly::host::CreateObject(CLSID_OVXBurnCom, IID_PPV_ARGS(engine.GetAddressOf())) == S_OK,
           "creating the engine");
    return engine;
}

/// A job that needs no drive: a file of blocks becomes a track, and the session an image of the same bytes.
void CopyThroughSession(const ComPtr<XOVIDeviceMgr>& engine) {
    constexpr size_t kBytes = 100 * size_t{2048};
    std::string blocks;
    // Appending the current length gives 0123456789101214 and so on, so blocks differ and a
    // misplaced one would show. The last number may overshoot, hence the cut to 204800 bytes.
    while (blocks.size() < kBytes)
        blocks += std::to_string(blocks.size());
    blocks.resize(kBytes);
    // The temporary stream is flushed and closed at the end of this statement, before the track is
    // given the file.
    std::ofstream("track.bin", std::ios::binary) << blocks;

    ComPtr<XOVIBurnDataMgr> sessions;
    ComPtr<XOVIBurnFactory4> writer;
    IQVTrackMgr* session = nullptr;
    IQVTrack* track = nullptr;
    Expect(engine.As(&sessions) == S_OK && engine.As(&writer) == S_OK &&
               sessions->CreateBurnData(&session) == S_OK && session->CreateTrack(&track) == S_OK &&
               track->SetSourceFile("track.bin", BLOCKTYPE_MODE1, SUBCHANNEL_NONE) == S_OK,
           "making a session");
    constexpr uint32_t kPlain = IMAGEOPTION_NO_HEADER | IMAGEOPTION_OWN_BLOCK_FORMAT;
    Expect(writer->WriteImageFile(session, "copy.iso", nullptr, 0, 0, kPlain) == S_OK, "writing the image");

    std::ifstream image("copy.iso", std::ios::binary);
    Expect(std::string(std::istreambuf_iterator<char>(image), {}) == blocks, "comparing the image");
}

/// 16-bit stereo samples at 44.1 kHz that differ from track to track, in a WAV file of their own.
std::string WriteWav(const std::string& file, size_t bytes, uint32_t seed) {
    std::string samples(bytes, '\0');
    // The same seed gives the same bytes: seed 1 becomes 1103527590, whose bits 16 to 23 make the
    // first byte 0xC6.
    for (char& sample : samples)
        sample = static_cast<char>((seed = seed * 1103515245 + 12345) >> 16);
    // Copies the low `size` bytes as they lie in memory, which on a little-endian machine is the
    // order RIFF wants; `size` is at most 4.
    const auto field = [](uint32_t value, size_t size) {
        return std::string(reinterpret_cast<char*>(&value), size);
    };
    // The RIFF size leaves out its own 8 bytes: 36 is 4 for WAVE, 24 for the format chunk and 8
    // for the data chunk's header, so 705600 bytes of samples give 705636.
    std::ofstream(file, std::ios::binary)
        << "RIFF" << field(36 + bytes, 4) << "WAVEfmt " << field(16, 4) << field(1, 2) << field(2, 2)
        << field(44100, 4) << field(44100 * 4, 4) << field(4, 2) << field(16, 2) << "data" << field(bytes, 4)
        << samples;
    return samples;
}

/// What BurnAudioCd does, with a simulated recorder holding a blank CD-R in place of a drive. The disc is
/// then read back: each track holds its file's samples, the last block filled up with silence.
void BurnOntoSimulatedRecorder(const ComPtr<XOVIDeviceMgr>& engine) {
    namespace sim = tessaly::sim;
    constexpr size_t kBlock = 2352;
    const char* files[] = {"first.wav", "second.wav"};
    // The second file ends 100 bytes short of a block, so the burn has to fill one up.
    const std::string tracks[] = {WriteWav(files[0], 300 * kBlock, 1),
                                  WriteWav(files[1], 310 * kBlock - 100, 2)};
    const auto drive = std::make_shared<sim::Recorder>(sim::BlankDisc(sim::MediumKind::CdR));
    ComPtr<IQVDeviceBase> agent;
    ComPtr<XOVIBurnDataMgr> sessions;
    ComPtr<XOVIBurnFactory> burner;
    IQVTrackMgr* session = nullptr;
    engine->CreateDeviceAgent(tessaly::host::CreateDeviceObject(drive, "R:").Get(), &agent);
    Expect(agent && engine.As(&sessions) == S_OK && engine.As(&burner) == S_OK &&
               sessions->CreateBurnData(&session) == S_OK,
           "making a session for the simulated recorder");
    for (const char* file : files) {
        IQVTrack* track = nullptr;
        Expect(session->CreateTrack(&track) == S_OK &&
                   track->SetSourceFile(file, BLOCKTYPE_AUDIO, SUBCHANNEL_NONE) == S_OK,
               "adding a WAV file");
    }
    Expect(burner->Burn(session, agent.Get(), nullptr, 0, 0) == S_OK, "burning the audio CD");

    const sim::Medium& disc = drive->Disc();
    Expect(disc.damage.empty() && disc.tracks.size() == std::size(tracks), "recording every track");
    for (uint32_t number = 1; const std::string& samples : tracks) {
        sim::Bytes expected(samples.begin(), samples.end());
        // Rounds up to whole blocks with zeros, which are silence: 729020 bytes become 310 blocks,
        // or 729120 bytes.
        expected.resize((samples.size() + kBlock - 1) / kBlock * kBlock);
        Expect(disc.TrackData(number++) == expected, "reading the samples back");
    }
}

} // namespace

int main() {
    {
        const ComPtr<XOVIDeviceMgr> engine = CreateEngine();
        CopyThroughSession(engine);
        // With no files listed, the refusal cannot come from opening one.
        Expect(FAILED(BurnAudioCd(engine, "CdRom99", {})), "refusing a drive that is not there");
        BurnOntoSimulatedRecorder(engine);
    }
    // The scope above has dropped the engine by now. This call adds no reference to the module and
    // gives null if it is not loaded, which the check then reports.
    const HMODULE module = GetModuleHandleA("Tessaly.dll");
    auto* canUnload = reinterpret_cast<void*>(module ? GetProcAddress(module, "DllCanUnloadNow") : nullptr);
    Expect(canUnload && reinterpret_cast<decltype(&DllCanUnloadNow)>(canUnload)() == S_OK,
           "releasing everything");
}
