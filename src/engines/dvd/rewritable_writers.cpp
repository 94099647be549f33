#include "engines/dvd/dvd_writers.h"

#include "engines/dvd/dvd_format.h"
#include "engines/dvd/dvd_writer.h"

namespace tessaly {
namespace {

class RestrictedOverwriteWriter final : public DvdWriter {
public:
    RestrictedOverwriteWriter(const DvdJob& job, SharedFeed* shared)
        : DvdWriter(job, shared, {.mode = "DVD-RW restricted overwrite", .pads = true}) {}

private:
    HRESULT SendWriteParameters(IQVTrack& track) override {
        if (!m_job.DiscIs(DISCINFO_ANY_DVD))
            return S_OK;
        return SendPacketParameters(track, true, m_job.Asks(BURNPARAM_KEEPDISCOPEN | BURNPARAM_QUICKEJECT));
    }

    HRESULT PrepareMedium() override {
        const std::optional<FormatType> format = ExamineDisc();
        if (m_intermediate)
            EstimateClosing(kMinusOverheadKilobytes / Speed() + kMinusOverheadSeconds);
        if (!format)
            return S_OK;

        FormatDescriptor offered{0, FormatType::Quick, 0};
        RETURN_IF_FAILED(FindOfferedFormat(m_job, {*format}, offered));
        return SUCCEEDED(SendFormat(m_drive, {0, offered.type, EccBlockOf(m_job.discInfo)})) ? S_OK
                                                                                             : Fail(E_FAIL);
    }

    /// The format that the disc needs, if any; also settles `m_intermediate`.
    std::optional<FormatType> ExamineDisc() {
        const bool hdDvd = m_job.DiscExIs(DISCEXINFO_HDDVDRW);
        if (m_job.Asks(BURNPARAM_REFORMATDISC) ||
            !(hdDvd || m_job.DiscIs(DISCINFO_DVDDASHRW_RESTRICTED_OVERWRITE)))
            return FormatType::Quick;

        const auto track = m_job.reader.ReadTrack(1);
        if (!track) {
            // The engine has just quick-formatted an HD DVD-RW.
            m_intermediate = hdDvd || m_job.DiscIs(DISCINFO_ISEMPTY | DISCINFO_ISAPPENDABLE);
            return std::nullopt;
        }
        if (track->freeBlocks == 0 && std::cmp_less(track->size, TotalBlocks()))
            return FormatType::QuickGrow;
        m_intermediate = track->freeBlocks != 0;
        return std::nullopt;
    }

    bool Flush() override { return m_drive.Check(m_drive->FlushCache(FALSE)); }
    HRESULT CloseMedium() override { return m_intermediate ? CloseSession(kCloseSessionFunction) : S_OK; }

    /// The state after a quick format: the disc grows as it is written, and only recorders can read it
    /// until its session is closed.
    bool m_intermediate = true;
};

class PlusRwWriter final : public DvdWriter {
public:
    PlusRwWriter(const DvdJob& job, SharedFeed* shared)
        : DvdWriter(job, shared,
                    {.mode = "DVD+RW", .pads = shared != nullptr, .announcesFinalizing = shared != nullptr}) {
    }

private:
    static constexpr uint32_t kRestartFormat = 1;

    HRESULT PrepareMedium() override {
        m_drive.action2->SetReadWriteSpeed(m_drive.client2->GetReadSpeed(), m_drive.client->GetWriteSpeed());
        FormatDescriptor format{FormatDescriptor::kWholeDisc, FormatType::PlusRw, 0};
        RETURN_IF_FAILED(FindOfferedFormat(m_job, {FormatType::PlusRw, FormatType::PlusRwDualLayer}, format));
        if (format.blocks < TotalBlocks())
            return Fail(E_DISC_SPACE);

        const auto state =
            m_job.Asks(BURNPARAM_REFORMATDISC) ? std::nullopt : m_job.reader.ReadDiscInformation();
        const BackgroundFormat status = state ? state->backgroundFormat : BackgroundFormat::Blank;
        const auto track = status == BackgroundFormat::Stopped ? m_job.reader.ReadTrack(1) : std::nullopt;
        const bool restart =
            track && std::cmp_equal(track->size, format.blocks) && !m_job.Asks(BURNPARAM_QUICKEJECT);
        if (IsShared())
            EstimateClosing(ClosingSeconds(status, track && !restart &&
                                                       std::cmp_greater_equal(track->size, TotalBlocks())));

        if (status == BackgroundFormat::Blank) {
            RETURN_IF_FAILED(SendFormat(m_drive, {format.blocks, format.type, 0}));
            m_formatRuns = true;
        } else if (restart) {
            // A refusal does no harm: writing past the formatted part restarts the format too.
            m_formatRuns =
                SUCCEEDED(SendFormat(m_drive, {FormatDescriptor::kWholeDisc, format.type, kRestartFormat}));
        } else {
            m_formatRuns = status == BackgroundFormat::Running;
        }
        return S_OK;
    }

    uint32_t ClosingSeconds(BackgroundFormat status, bool formattedFarEnough) const {
        constexpr uint32_t kStartFormatKilobytes = 67'600;
        constexpr uint32_t kStopFormatKilobytes = 202'800;
        constexpr uint32_t kSmallestDiscKilobytes = 608'400;
        constexpr uint32_t kSecondsWithFormat = 15;
        constexpr uint32_t kSecondsWithoutFormat = 12;
        if (status == BackgroundFormat::Blank)
            return kStartFormatKilobytes / Speed() + kSecondsWithFormat;
        if (status == BackgroundFormat::Complete || formattedFarEnough)
            return kSecondsWithoutFormat;
        if (m_job.Asks(BURNPARAM_QUICKEJECT))
            return kSecondsWithFormat;
        return std::max(Estimate(kStopFormatKilobytes), kSmallestDiscKilobytes / Speed()) - Estimate(0);
    }

    HRESULT CloseMedium() override {
        if (!m_formatRuns) {
            const auto state = m_job.reader.ReadDiscInformation();
            if (state && state->backgroundFormat != BackgroundFormat::Running)
                return S_OK;
        }
        return CloseSession(m_job.Asks(BURNPARAM_QUICKEJECT) ? kStopFormatFunction : kCloseSessionFunction);
    }

    bool m_formatRuns = false;
};

/// Such a medium needs nothing before the data and only a flush after it.
HRESULT WriteRandomly(const DvdJob& job, SharedFeed* shared, const char* family) {
    const HRESULT result =
        DvdWriter(job, shared, {.mode = "Random writable", .family = family, .pads = true}).Run();
    BurnProgress(job.sink).SetPercent(100);
    return result;
}

} // namespace

HRESULT _WriteRestrictedOverwrite(const DvdJob& job) {
    return RestrictedOverwriteWriter(job, nullptr).Run();
}

HRESULT _WriteRestrictedOverwriteShared(const DvdJob& job, SharedFeed& feed) {
    return RestrictedOverwriteWriter(job, &feed).Run();
}

HRESULT _WriteDVDPlusRW(const DvdJob& job) {
    return PlusRwWriter(job, nullptr).Run();
}

HRESULT _WriteDVDPlusRWShared(const DvdJob& job, SharedFeed& feed) {
    return PlusRwWriter(job, &feed).Run();
}

HRESULT _WriteRandomWritable(const DvdJob& job) {
    return WriteRandomly(job, nullptr, "DVD");
}

HRESULT _WriteRandomWritableShared(const DvdJob& job, SharedFeed& feed) {
    return WriteRandomly(job, &feed, "DVD_MultiUser");
}

} // namespace tessaly
