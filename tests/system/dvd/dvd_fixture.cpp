/*
 * Builds and burns the sessions of the DVD tests and judges what the burn left behind. AddTrack
 * appends to the session and to m_sources in step, so source i belongs to track i, and
 * HoldsSession relies on that order when it compares the disc. Burn and BurnToAll both report to
 * m_progress, which ProgressIsTrue reads afterwards and NewSession does not clear.
 */
#include "dvd_fixture.h"

namespace tessaly::test {

// Rewritable media are judged by their format state alone, the others by their tracks. The first
// match wins, so a finalized disc with damage still counts as Unfinished.
Ending EndingOf(const Medium& medium) {
    if (medium.Type().IsOverwritable()) {
        if (medium.format == sim::FormatState::Stopped)
            return Ending::FormatStopped;
        return medium.format == sim::FormatState::Complete ? Ending::Formatted : Ending::Unfinished;
    }
    // The test for no tracks is needed because all_of is true for an empty list; without it a
    // blank disc would pass as properly closed.
    if (medium.tracks.empty() || !medium.damage.empty() ||
        !std::ranges::all_of(medium.tracks, &sim::RecordedTrack::closed))
        return Ending::Unfinished;
    if (medium.HasOpenSession())
        return Ending::OpenSession;
    return medium.finalized ? Ending::Finalized : Ending::Appendable;
}

// The old factory is let go before the sources are destroyed, as tracks made through it were given
// pointers to them. References from AddTrack or Source() must not be used after this call.
void DvdTest::NewSession() {
    m_factory = m_library.Create<XOVIBurnFactory>(CLSID_OVXBurnCom);
    m_sources.clear();
    Require(As<XOVIBurnDataMgr>(m_factory)->CreateBurnData(&m_session));
}

IQVTrack& DvdTest::AddTrack(uint32_t blocks) {
    IQVTrack* track = nullptr;
    Require(m_session->CreateTrack(&track));
    const auto seed = static_cast<uint32_t>(m_sources.size() + 1);
    // The track gets the address of the new source, and a deque does not move its elements when it
    // grows at the end, as a vector might. The seeds run 1, 2, 3, so tracks of equal length differ
    // in content.
    Require(track->SetDataSource(&m_sources.emplace_back(Noise(size_t{blocks} * kBlock, seed))));
    return *track;
}

HRESULT DvdTest::Burn(const Rig& rig, uint32_t flags) {
    return m_factory->Burn(m_session, rig.agent, &m_progress, flags, 0);
}

std::vector<HRESULT> DvdTest::BurnToAll(std::vector<IQVDeviceBase*> agents, uint32_t flags) {
    // Filled with an error beforehand, so that a slot the call leaves alone cannot pass for S_OK.
    std::vector<uint32_t> results(agents.size(), static_cast<uint32_t>(E_UNEXPECTED));
    Require(As<XOVIBurnFactoryEx3>(m_factory)->BurnToMultipleDevices(
        m_session, static_cast<int32_t>(agents.size()), agents.data(), &m_progress, flags, 0,
        results.data()));
    // Back to the signed HRESULT, in which a failure is negative; tests rely on that with Lt(0).
    return {results.begin(), results.end()};
}

testing::AssertionResult DvdTest::ProgressIsTrue(std::span<const HRESULT> results,
                                                 bool announcesFinalizing) const {
    bool recorded = false;
    bool finalized = false;
    for (const auto& [stage, percents] : m_progress.Steps()) {
        // Repeated values are fine: 10, 10, 20 passes and 10, 5 does not.
        if (!std::ranges::is_sorted(percents))
            return testing::AssertionFailure()
                   << "they fall in stage " << stage << ": " << testing::PrintToString(percents);
        finalized =
            finalized || (recorded && (stage == PROGRESS_FINALIZING || stage == PROGRESS_FINALIZING_TEST));
        recorded = recorded || (stage == PROGRESS_RECORDING && !percents.empty() && percents.back() == 100);
    }
    // When no drive succeeded, or there are no results, the recording may stop anywhere, and only
    // the order of the percentages counts.
    if (std::ranges::none_of(results, [](HRESULT result) { return SUCCEEDED(result); }))
        return testing::AssertionSuccess();
    if (!recorded)
        return testing::AssertionFailure() << "the recording ends short";
    if (announcesFinalizing && !finalized)
        return testing::AssertionFailure() << "no finalizing follows the recording";
    return testing::AssertionSuccess();
}

testing::AssertionResult DvdTest::HoldsSession(const Rig& rig) const {
    const Medium& disc = rig.drive->Disc();
    if (disc.tracks.size() != m_sources.size())
        return testing::AssertionFailure() << disc.tracks.size() << " tracks. " << rig.drive->Refusals();
    for (size_t index = 0; index < m_sources.size(); ++index) {
        const sim::RecordedTrack& track = disc.tracks[index];
        Bytes expected = m_sources[index].content;
        // Grows the expected bytes with zeros to the length of the track: 40 blocks in a track of
        // 48 gain 16,384 zeros. The maximum keeps a track that is too short from shortening the
        // expectation along with it.
        expected.resize(std::max(expected.size(), static_cast<size_t>(track.length) * kBlock));
        if (auto same = SameBytes(disc.TrackData(track.number), expected); !same)
            return same << " in track " << track.number;
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult DvdTest::IsHandedBack(const Rig& rig) {
    if (rig.drive->IsLocked() || rig.drive->IsRecording())
        return testing::AssertionFailure() << "the drive is still locked or recording";
    return rig.IsIdle();
}

} // namespace tessaly::test
