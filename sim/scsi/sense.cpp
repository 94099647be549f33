/*
 * Builds and reads the fixed-format sense data that tells the host why a command failed; Refuse
 * wraps it in the exception that ScsiUnit::Execute turns back into a reply.
 */
#include "sim/scsi/sense.h"

#include "sim/scsi/fields.h"

namespace tessaly::sim {
namespace {

constexpr uint8_t kCurrentFixedFormat = 0x70;
constexpr uint8_t kKeySpecificValid = 0x80;
// Counts the bytes after byte 7: 18 in all, less the first 8.
constexpr uint8_t kAdditionalLength = 10;

constexpr size_t kKeyAt = 2;
constexpr size_t kAdditionalLengthAt = 7;
constexpr size_t kAscAt = 12;
constexpr size_t kAscqAt = 13;
constexpr size_t kKeySpecificAt = 15;

} // namespace

host::Reply CheckCondition(Sense sense) {
    host::Reply reply{.status = host::Status::CheckCondition};
    reply.sense[0] = kCurrentFixedFormat;
    reply.sense[kKeyAt] = static_cast<uint8_t>(sense.key);
    reply.sense[kAdditionalLengthAt] = kAdditionalLength;
    reply.sense[kAscAt] = sense.asc;
    reply.sense[kAscqAt] = sense.ascq;
    return reply;
}

host::Reply WithProgress(host::Reply reply, uint16_t progress) {
    reply.sense[kKeySpecificAt] = kKeySpecificValid;
    // Big-endian in bytes 16 and 17: 32768 is stored as 80 00 and means half done.
    PutNumber(reply.sense, kKeySpecificAt + 1, 2, progress);
    return reply;
}

Sense SenseOf(const host::Reply& reply) {
    if (reply.status != host::Status::CheckCondition)
        return sense::kNone;
    // The upper four bits of this byte are flags, not part of the key.
    return {static_cast<SenseKey>(reply.sense[kKeyAt] & 0x0F), reply.sense[kAscAt], reply.sense[kAscqAt]};
}

void Refuse(Sense sense, const char* reason) {
    throw Refusal{CheckCondition(sense), reason};
}

} // namespace tessaly::sim
