/*
 * Gives the Windows and the other builds one set of result names with equal numeric values. On
 * Windows the type, the standard codes and the two test macros come from windows.h; elsewhere the
 * #else branch defines the ones needed on a 32-bit signed integer. The module's own codes are rows
 * of one X-macro table, each with a name, a value and a text, and whatever macro is passed as ROW
 * decides what a row turns into. Here each row becomes a typed constant, so a code has to be added
 * to the table only.
 */
#pragma once

// Result codes. Tessaly's own are failures of FACILITY_ITF; the standard ones are used beside them.

#include <stdint.h>

#ifdef _WIN32
#include <windows.h>
#else
// The decoders and encoders are also built for Linux, and report the same results there.
using HRESULT = int32_t;
// Success is zero, so a result used directly as a condition reads the wrong way round; test it
// with SUCCEEDED or FAILED.
inline constexpr auto S_OK = HRESULT(0);
// Also a success: 1 is not negative and passes SUCCEEDED. Only a comparison with S_OK tells the
// two apart.
inline constexpr auto S_FALSE = HRESULT(1);
// The literal does not fit a signed 32-bit integer, so the cast wraps it: 0x80004001 becomes
// -2147467263. The parentheses matter, because HRESULT{...} would be rejected as a narrowing
// conversion.
inline constexpr auto E_NOTIMPL = HRESULT(0x80004001);
inline constexpr auto E_POINTER = HRESULT(0x80004003);
// A cancelled job counts as FAILED too, so code that treats cancelling differently must compare
// with this value first.
inline constexpr auto E_ABORT = HRESULT(0x80004004);
inline constexpr auto E_FAIL = HRESULT(0x80004005);
// Facility 7 carries a Win32 error in the low 16 bits: 0x000E is 14, and the 0x0057 of the next
// code is 87.
inline constexpr auto E_OUTOFMEMORY = HRESULT(0x8007000E);
inline constexpr auto E_INVALIDARG = HRESULT(0x80070057);
// Tests the sign bit and therefore relies on a signed argument: the same bits held in a uint32_t,
// such as 0x80004005, would pass as success.
#define SUCCEEDED(result) ((result) >= 0)
#define FAILED(result) ((result) < 0)
#endif

// clang-format off
#define TESSALY_RESULTS(ROW) \
    ROW(E_INVALID_STATE,              0x8004138A, "the object is not in a state that allows the call") \
    ROW(E_FILE_OPEN,                  0x8004138B, "a file is missing, unreadable or not recognised") \
    ROW(E_FILE_CREATE,                0x8004138C, "an output file cannot be created") \
    ROW(E_FILE_READ,                  0x8004138D, "a read or seek failed or came up short") \
    ROW(E_FILE_WRITE,                 0x8004138E, "a write failed or came up short") \
    ROW(E_BUFFER_TIMEOUT,             0x80041394, "no buffered block became available") \
    ROW(E_LIST_TOO_LONG,              0x80041397, "more than 99 track pictures") \
    ROW(E_ITEM_OUT_OF_RANGE,          0x80041398, "a track number above 99") \
    ROW(E_PICTURE_READ,               0x8004139C, "a picture file cannot be read") \
    ROW(E_PICTURE_FORMAT,             0x8004139D, "not a 24-bit BMP or a JPEG") \
    ROW(E_DISK_FULL,                  0x800413A4, "the target volume is full") \
    ROW(E_TOO_MANY_PARTS,             0x800413B4, "a split set would have too many files") \
    ROW(E_NOTHING_TO_WRITE,           0x800413B6, "a lead-in has no blocks") \
    ROW(E_SYSTEM_ERROR,               0x80041452, "any other Windows error of a file operation") \
    ROW(E_BLOCK_SIZE,                 0x80041453, "a source's blocks do not fit the request") \
    ROW(E_DEVICE_BUSY,                0x80041454, "the drive is missing, busy, or cannot do the job") \
    ROW(E_DISC_SPACE,                 0x80041455, "the disc is not blank, or too small") \
    ROW(E_IMAGE_INVALID,              0x80041456, "an image or image set is not usable") \
    ROW(E_MODE_SELECT_FAILED,         0x80041458, "the drive refused a mode page") \
    ROW(E_FLUSH_CACHE_FAILED,         0x8004145A, "the drive did not flush its cache") \
    ROW(E_CLOSE_SESSION_FAILED,       0x8004145B, "the session was not closed") \
    ROW(E_WRITE_PARAMETERS_REFUSED,   0x8004145C, "no write mode or cue sheet was accepted") \
    ROW(E_WRITE_FAILED,               0x8004145D, "writing to the medium failed") \
    ROW(E_DEVICE_NOT_READY,           0x8004145E, "the drive did not become ready in time") \
    ROW(E_ERASE_FAILED,               0x8004145F, "erasing failed") \
    ROW(E_FORMAT_FAILED,              0x80041460, "formatting, or reading the full TOC, failed") \
    ROW(E_DEVICE_INTERFACE,           0x80041462, "the device object lacks something the agent needs") \
    ROW(E_NO_DISC,                    0x80041465, "no disc, or none that can be written") \
    ROW(E_WRONG_MEDIA,                0x80041466, "the disc is of another kind") \
    ROW(E_READ_FAILED,                0x80041468, "reading from the disc failed") \
    ROW(E_DISC_EMPTY,                 0x8004146A, "the source disc is blank") \
    ROW(E_TRACK_INFO,                 0x8004146B, "track information cannot be read") \
    ROW(E_DISC_NOT_APPENDABLE,        0x8004146D, "no session can be added") \
    ROW(E_SESSION_NOT_APPENDABLE,     0x8004146E, "the open session cannot be continued") \
    ROW(E_CLOSE_TRACK_FAILED,         0x8004146F, "the track was not closed") \
    ROW(E_NO_CDTEXT,                  0x80041473, "the source has no CD-Text") \
    ROW(E_TAPE_WRITE,                 0x80041475, "writing to the tape failed") \
    ROW(E_TAPE_REWIND,                0x80041476, "rewinding failed") \
    ROW(E_TAPE_VERIFY,                0x80041478, "verifying failed, or the tape is write-protected") \
    ROW(E_TAPE_NOT_READY,             0x80041479, "the tape drive is not ready") \
    ROW(E_TAPE_MEDIUM_CHANGED,        0x8004147A, "the tape was changed or the drive reset") \
    ROW(E_TAPE_NO_MEDIUM,             0x8004147B, "no tape") \
    ROW(E_TAPE_LOAD,                  0x8004147C, "loading or ejecting failed") \
    ROW(E_TAPE_MEDIUM_ERROR,          0x8004147D, "the tape is damaged") \
    ROW(E_TAPE_OVERFLOW,              0x8004147E, "the tape is full") \
    ROW(E_PACKET_COPY_FAILED,         0x8004152D, "copying a packet-written disc failed") \
    ROW(E_CDTEXT_READ,                0x800416A9, "the disc's CD-Text cannot be read") \
    ROW(E_VERIFY_FILE_MISMATCH,       0x800416AB, "a control or table file reads back differently") \
    ROW(E_VERIFY_DESCRIPTOR_MISMATCH, 0x800416AC, "a DDP record reads back differently") \
    ROW(E_VERIFY_IMAGE_MISMATCH,      0x800416AD, "the image reads back differently") \
    ROW(E_CDTEXT_DOUBLE_BYTE,         0x800416B2, "the item needs the other text width") \
    ROW(E_NO_DEVICE_ENTRY,            0x80041773, "the quirk table does not know the drive")
// clang-format on

#define TESSALY_DEFINE_RESULT(name, value, text) inline constexpr auto name = HRESULT(value);
// The row of E_FILE_OPEN, for example, becomes a constant of type HRESULT with the value
// -2147216501, and its text is dropped. The macro brings its own semicolon, so none follows here.
// A repeated name stops the build, but a repeated value does not, so check a new row's number
// against the table and keep its top bit set, or FAILED will miss it.
TESSALY_RESULTS(TESSALY_DEFINE_RESULT)
#undef TESSALY_DEFINE_RESULT
