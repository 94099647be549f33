/*
 * Shows a job's progress, and a log, as text on standard output. The current stage is remembered
 * by name, percentages redraw its line in place, and the line ends when a stage of another name
 * starts, the job finishes or the object is destroyed. The three reporting methods take the lock,
 * while Draw and EndLine rely on their caller, since locking a `std::mutex` twice in one thread is
 * not allowed. The log keeps no state and prints each call at once.
 */
#include "console.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace example {
namespace {

constexpr uint32_t kBarWidth = 25;

// The longest name has 22 characters and Draw pads to 23, so a longer one would push its bar out
// of line.
constexpr std::pair<uint32_t, const char*> kStageNames[] = {
    {PROGRESS_INIT_MEDIA, "Preparing the disc"},
    {PROGRESS_FORMATTING, "Formatting"},
    {PROGRESS_ERASING, "Erasing"},
    {PROGRESS_WRITING_CDTEXT, "Writing CD-Text"},
    {PROGRESS_RECORDING, "Recording"},
    {PROGRESS_CLOSING_TRACK, "Closing the track"},
    {PROGRESS_CLOSING_SESSION, "Closing the session"},
    {PROGRESS_FINALIZING, "Finalizing"},
    {PROGRESS_WRITING_IMAGE_FILE, "Writing the image"},
    {PROGRESS_DLT_REWINDING, "Rewinding"},
    {PROGRESS_DLT_WRITING_DDPID, "Writing DDPID"},
    {PROGRESS_DLT_WRITING_CONTROL, "Writing control data"},
    {PROGRESS_DLT_WRITING_IMAGE, "Writing IMAGE.DAT"},
    {PROGRESS_DLT_VERIFYING_DDPID, "Verifying DDPID"},
    {PROGRESS_DLT_VERIFYING_CONTROL, "Verifying control data"},
    {PROGRESS_DLT_VERIFYING_IMAGE, "Verifying IMAGE.DAT"},
};

// Codes without a row share one name, so several of them in a row appear as a single stage.
const char* StageName(uint32_t code) {
    const auto* row = std::ranges::find(kStageNames, code, &std::pair<uint32_t, const char*>::first);
    return row != std::end(kStageNames) ? row->second : "Working";
}

/// A line is redrawn in place only for someone watching; a file gets its last state.
bool IsConsole() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode);
}

} // namespace

HRESULT ConsoleProgress::SetStage(uint32_t code) {
    const std::scoped_lock lock(m_lock);
    // This compares pointers, not text. A code reported again yields its row's same pointer, so
    // its line goes on instead of being ended and restarted.
    if (StageName(code) != m_stage)
        EndLine(true);
    m_stage = StageName(code);
    return S_OK;
}

HRESULT ConsoleProgress::Finish(HRESULT result) {
    const std::scoped_lock lock(m_lock);
    EndLine(SUCCEEDED(result));
    return result;
}

HRESULT ConsoleProgress::SetProgress(uint32_t percent, uint32_t* /*cancel*/) {
    const std::scoped_lock lock(m_lock);
    // The cap keeps the bar within its width. `cancel` is never written, so this display does not
    // ask for a stop.
    m_percent = std::min(percent, 100u);
    if (m_stage && IsConsole()) {
        Draw(false);
        // The return without a newline lets the next Draw overwrite this line; the flush is needed
        // because no newline pushes the text out.
        std::putchar('\r');
        std::fflush(stdout);
    }
    return S_OK;
}

void ConsoleProgress::Draw(bool done) const {
    // The percentages are the job's, so a stage may end below 100, or see none.
    std::string bar((done ? 100 : m_percent) * kBarWidth / 100, '#');
    // Division rounds down: 50 percent gives 50 * 25 / 100 = 12 marks, and this adds 13 dots.
    bar.resize(kBarWidth, '.');
    // "done" is as wide as the padded percentage, so it covers the old figure completely.
    if (done)
        std::printf("  %-23s[%s] done", m_stage, bar.c_str());
    else
        std::printf("  %-23s[%s] %3u%%", m_stage, bar.c_str(), m_percent);
}

void ConsoleProgress::EndLine(bool done) {
    if (!m_stage)
        return;
    Draw(done);
    std::putchar('\n');
    // Marks the line as ended, so the destructor prints nothing more after Finish.
    m_stage = nullptr;
}

HRESULT ConsoleLog::QueryInterface(REFIID iid, void** object) {
    *object = FindInterface(iid);
    return *object ? S_OK : E_NOINTERFACE;
}

HRESULT ConsoleLog::WriteLine(int32_t indent, const char* text, BOOL numbered, BOOL stamped) {
    // The text goes through "%s", so a percent sign in it is not taken for a format.
    return WriteFormatted(indent, numbered, stamped, "%s", text);
}

HRESULT ConsoleLog::WriteFormatted(int32_t indent, BOOL numbered, BOOL stamped, const char* format, ...) {
    WriteText(indent, "", numbered, stamped);
    va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
    std::putchar('\n');
    return S_OK;
}

HRESULT ConsoleLog::WriteText(int32_t indent, const char* text, BOOL /*numbered*/, BOOL /*stamped*/) {
    // An empty string padded to a width makes the indent: level 2 gives 8 spaces.
    std::printf("%*s%s", 4 * indent, "", text);
    return S_OK;
}

} // namespace example
