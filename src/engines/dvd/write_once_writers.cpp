#include "engines/dvd/dvd_writers.h"

#include "engines/burn_steps.h"
#include "engines/dvd/dvd_writer.h"
#include "engines/dvd/layer_split.h"

namespace tessaly {
namespace {

class PlusRWriter final : public DvdWriter {
public:
    PlusRWriter(const DvdJob& job, SharedFeed* shared)
        : DvdWriter(job, shared, {.mode = "DVD+R", .needsEmptyDisc = true}) {}

private:
    HRESULT SendWriteParameters(IQVTrack& track) override {
        return SendPacketParameters(track, false, m_job.Asks(BURNPARAM_QUICKEJECT));
    }

    HRESULT PrepareMedium() override {
        RETURN_IF_FAILED(NegotiateLayerSplit(m_job, TotalBlocks()));
        // The drive records on up to the smallest size that it can close.
        EstimateClosing(_GetMinimumSize(m_job.discInfo, TotalBlocks(), Speed()) / Speed());
        return S_OK;
    }

    HRESULT CloseMedium() override {
        if (FAILED(CloseFirstTrack()))
            RETURN_IF_FAILED(m_drive.MayRetry() ? CloseFirstTrack() : Fail(E_CLOSE_TRACK_FAILED));
        const bool keepOpen = m_job.Asks(BURNPARAM_KEEPDISCOPEN);
        if (FAILED(CloseSession(keepOpen ? kCloseSessionFunction : kFinalizeAtMinimalRadiusFunction)))
            RETURN_IF_FAILED(m_drive.MayRetry()
                                 ? CloseSession(keepOpen ? kCloseSessionFunction : kFinalizeFunction)
                                 : Fail(E_CLOSE_SESSION_FAILED));
        return S_OK;
    }
};

class IncrementalWriter final : public DvdWriter {
public:
    // It records from address 0, so on a used disc it could only leave a useless reservation behind.
    IncrementalWriter(const DvdJob& job, SharedFeed* shared)
        : DvdWriter(
              job, shared,
              {.mode = "DVD-R Incremental Write", .needsEmptyDisc = true, .simulates = true, .pads = true}) {}

private:
    HRESULT SendWriteParameters(IQVTrack& track) override {
        return SendPacketParameters(track, true, m_job.Asks(BURNPARAM_KEEPDISCOPEN | BURNPARAM_QUICKEJECT));
    }

    HRESULT PrepareMedium() override {
        EstimateClosing(kMinusOverheadKilobytes / Speed() + kMinusOverheadSeconds);
        return ReserveTrack(static_cast<uint32_t>(DivideRoundingUp(TotalBlocks(), kEccBlock)) * kEccBlock);
    }

    HRESULT CloseMedium() override {
        RETURN_IF_FAILED(CloseFirstTrack());
        return CloseSession(kCloseSessionFunction);
    }
};

/// The flush makes the drive write the lead-out; there is nothing to close.
class DiscAtOnceWriter : public DvdWriter {
public:
    static constexpr DvdWriterTraits kTraits{
        .mode = "Disc at once", .needsEmptyDisc = true, .simulates = true};

    DiscAtOnceWriter(const DvdJob& job, SharedFeed* shared, const DvdWriterTraits& traits = kTraits)
        : DvdWriter(job, shared, traits) {}

protected:
    HRESULT SendWriteParameters(IQVTrack& track) override {
        return SendPacketParameters(track, false, false);
    }

    HRESULT PrepareMedium() override {
        EstimateDiscClosing();
        return ReserveTrack(TotalBlocks());
    }

    /// The drive records on up to the smallest disc that it can close.
    void EstimateDiscClosing() {
        EstimateClosing(_GetRecordedSize(m_job.discInfo, TotalBlocks()) * 16 / 10 / Speed());
    }
};

class MultiTrackWriter final : public DiscAtOnceWriter {
public:
    explicit MultiTrackWriter(const DvdJob& job)
        : DiscAtOnceWriter(job, nullptr,
                           {.mode = kTraits.mode,
                            .family = nullptr,
                            .needsEmptyDisc = true,
                            .severalTracks = true,
                            .simulates = true}) {}

private:
    HRESULT PrepareMedium() override {
        EstimateDiscClosing();
        return S_OK;
    }

    HRESULT WriteTracks() override {
        for (uint32_t index = 0; index < Tracks().size(); ++index) {
            const DvdTrack& track = Tracks()[index];
            if (index > 0) {
                RETURN_IF_FAILED(SendWriteParameters(*track.track));
                RETURN_IF_FAILED(m_job.test.Confirm());
            }
            RETURN_IF_FAILED(WriteTrack(index));
        }
        return S_OK;
    }

    // A track that copies another keeps that one's size; a host's own has no last address.
    HRESULT GetReservation(size_t index, uint32_t& blocks) override {
        const DvdTrack& track = Tracks().at(index);
        ITrack* original = nullptr;
        RETURN_IF_FAILED(Borrow(track.track, original));
        uint32_t start = 0;
        uint32_t last = 0;
        RETURN_IF_FAILED(original->GetStartAddress(&start));
        RETURN_IF_FAILED(original->GetLastAddress(&last));
        blocks = std::max(last > start ? last - start + 1 : 0, track.blocks);
        return S_OK;
    }

    HRESULT WriteTrack(uint32_t index) {
        const DvdTrack& track = Tracks()[index];
        const uint32_t number = index + 1;
        ITrack* original = nullptr;
        RETURN_IF_FAILED(Borrow(track.track, original));
        uint32_t start = 0;
        uint32_t staysOpen = 0;
        uint32_t blocks = 0;
        RETURN_IF_FAILED(original->GetStartAddress(&start));
        RETURN_IF_FAILED(original->HasFreeBlocks(&staysOpen));
        RETURN_IF_FAILED(GetReservation(index, blocks));

        RETURN_IF_FAILED(ReserveTrack(blocks));
        // A file system points at fixed addresses, so a track that was given one must land there.
        const auto reserved = m_job.reader.ReadTrack(number);
        if (!reserved || (start != 0 && static_cast<uint32_t>(reserved->start) != start))
            return Fail(E_WRITE_FAILED);

        RETURN_IF_FAILED(_OpenReaderThread(index, static_cast<uint32_t>(reserved->start)));
        if (!Accepted(m_drive->FlushCache(FALSE)))
            return Fail(E_FLUSH_CACHE_FAILED);
        if (staysOpen || m_job.test.IsOn())
            return S_OK;
        return Accepted(m_drive->CloseTrack(FALSE, number)) ? S_OK : Fail(E_WRITE_FAILED);
    }

    HRESULT CloseMedium() override {
        const bool keepOpen = m_job.Asks(BURNPARAM_KEEPDISCOPEN);
        if (keepOpen && m_job.Asks(BURNPARAM_OPENSESSION))
            return S_OK;
        const bool closed =
            SelectIncrementalClosing(m_drive, keepOpen) &&
            Accepted(m_drive->CloseSession(FALSE, keepOpen ? kCloseSessionFunction : FinalizingFunction()));
        return closed ? S_OK : Fail(E_WRITE_FAILED);
    }

    uint8_t FinalizingFunction() const {
        if (m_job.DiscIs(DISCINFO_DVDPLUSR | DISCINFO_DVDPLUSRW))
            return kFinalizeAtMinimalRadiusFunction;
        // Only a DVD-R learns from the write parameters that a session is the last.
        return m_job.DiscExIs(DISCEXINFO_BDR | DISCEXINFO_HDDVDR) ? kFinalizeFunction : kCloseSessionFunction;
    }
};

} // namespace

HRESULT _WriteDVDPlusR(const DvdJob& job) {
    return PlusRWriter(job, nullptr).Run();
}

HRESULT _WriteDVDPlusRShared(const DvdJob& job, SharedFeed& feed) {
    return PlusRWriter(job, &feed).Run();
}

HRESULT _WriteIncremental(const DvdJob& job) {
    return IncrementalWriter(job, nullptr).Run();
}

HRESULT _WriteIncrementalShared(const DvdJob& job, SharedFeed& feed) {
    return IncrementalWriter(job, &feed).Run();
}

HRESULT _WriteDiscAtOnce(const DvdJob& job) {
    return DiscAtOnceWriter(job, nullptr).Run();
}

HRESULT _WriteDiscAtOnceShared(const DvdJob& job, SharedFeed& feed) {
    return DiscAtOnceWriter(job, &feed).Run();
}

HRESULT _WriteDiscAtOnceMultiTrack(const DvdJob& job) {
    return MultiTrackWriter(job).Run();
}

} // namespace tessaly
