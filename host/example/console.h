#pragma once

#include "tessaly/host/com_object.h"
#include "tessaly/log.h"
#include "tessaly/progress.h"

#include <mutex>

namespace example {

/// Shows each stage by name, with a progress bar, and a stage that another followed as done.
class ConsoleProgress final : public tessaly::host::ComObject<IKCDRProgress, IKdvdProgress> {
public:
    ~ConsoleProgress() override { EndLine(false); }

    HRESULT SetStage(uint32_t code) override;
    HRESULT SetProgress(uint32_t percent, uint32_t* cancel) override;
    /// Ends the stage on show with the job's `result`: as done when it succeeded, else where it stopped.
    HRESULT Finish(HRESULT result);

private:
    void Draw(bool done) const;
    void EndLine(bool done);

    /// Tessaly also reports from a thread of its own.
    std::mutex m_lock;
    const char* m_stage = nullptr;
    uint32_t m_percent = 0;
};

/// A log on standard output.
class ConsoleLog final : public tessaly::host::ComObject<IXLogUtil2> {
public:
    /// Logs are hand-counted, so this adds no reference.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    HRESULT Close() override { return S_OK; }
    HRESULT WriteLine(int32_t indent, const char* text, BOOL numbered, BOOL stamped) override;
    HRESULT WriteFormatted(int32_t indent, BOOL numbered, BOOL stamped, const char* format, ...) override;
    HRESULT WriteText(int32_t indent, const char* text, BOOL numbered, BOOL stamped) override;
};

} // namespace example
