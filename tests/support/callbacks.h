#pragma once

// A host's callbacks that keep what they are told. They live on the stack, and must outlive whatever
// they are given to.

#include "tessaly/host/com_object.h"
#include "tessaly/log.h"
#include "tessaly/progress.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tessaly::test {

class ProgressRecord : public host::ComObject<IKCDRProgress, IKdvdProgress> {
public:
    HRESULT SetStage(uint32_t code) override;
    HRESULT SetProgress(uint32_t percent, uint32_t* cancel) override;

    /// Asks to cancel with every report of at least this percentage.
    void CancelFrom(uint32_t percent) { m_cancelFrom = percent; }
    std::vector<uint32_t> Stages() const;
    std::vector<uint32_t> Percents() const;

    struct Step {
        /// 0 for what came before the first stage.
        uint32_t stage;
        std::vector<uint32_t> percents;
    };
    /// Each stage with the percentages reported in it, in the order of the calls.
    std::vector<Step> Steps() const;
    /// Forgets what it was told.
    void Clear();

private:
    mutable std::mutex m_lock;
    std::optional<uint32_t> m_cancelFrom;
    std::vector<uint32_t> m_stages;
    std::vector<uint32_t> m_percents;
    std::vector<Step> m_steps;
};

/// A sink for the shared log.
class SinkRecord : public host::ComObject<IHostLogSink> {
public:
    struct Entry {
        uint32_t sourceId;
        uint32_t type;
        bool timed;
        std::optional<std::string> file;
        std::optional<int32_t> line;
        uint32_t level;
        std::string text;
    };

    HRESULT LogEntry(uint32_t sourceId, uint32_t type, const SYSTEMTIME* time, const char* file,
                     const int32_t* line, uint32_t level, const char* format, ...) override;

    /// All entries' texts, one after the other.
    std::string Text() const;

    std::vector<Entry> entries;
    HRESULT answer = S_OK;
};

/// A host's callback that may hold the only reference to another. It notes when its own count ends, and
/// then lets go of `next`.
template <class Record>
class ChainLink : public Record {
public:
    host::ComPtr<IUnknown> next;
    bool ended = false;

private:
    void Destroy() override {
        ended = true;
        next.Reset();
    }
};

/// A text log in memory: four blanks a level of indent, no numbers and no time stamps.
class TextLog : public host::ComObject<IXLogUtil3> {
public:
    /// Logs are hand-counted, so this adds no reference.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    HRESULT Close() override { return S_OK; }
    HRESULT WriteLine(int32_t indent, const char* line, BOOL numbered, BOOL stamped) override;
    HRESULT WriteFormatted(int32_t indent, BOOL numbered, BOOL stamped, const char* format, ...) override;
    HRESULT WriteText(int32_t indent, const char* piece, BOOL numbered, BOOL stamped) override;
    HRESULT WriteFormattedEx(int32_t indent, BOOL numbered, BOOL stamped, BOOL lineFeed, const char* format,
                             ...) override;

    std::string text;
};

} // namespace tessaly::test
