#include "device/speed_lists.h"

#include <functional>

namespace tessaly {
namespace {

/// A drive that lists this many descriptors is not believed.
constexpr size_t kTooManyDescriptors = 30;
constexpr uint32_t kUnlimited = UINT32_MAX;

/// The 16-bit maximum of SET CD SPEED stands for "fastest" on every medium.
uint32_t AsLimit(uint32_t request) {
    return request == UINT16_MAX ? kUnlimited : request;
}

template <class Entry, class Speed>
const Entry* FastestWithin(const std::vector<Entry>& list, uint32_t request, Speed speed) {
    const auto found = std::ranges::lower_bound(list, AsLimit(request), std::greater{}, speed);
    return found != list.end() ? &*found : nullptr;
}

} // namespace

SpeedLists::SpeedLists(std::vector<SpeedDescriptor> descriptors,
                       const std::optional<CapabilitiesPage>& page) {
    if (descriptors.size() < kTooManyDescriptors)
        m_read = m_write = std::move(descriptors);
    std::ranges::stable_sort(m_read, std::greater{}, &SpeedDescriptor::readSpeed);
    std::ranges::stable_sort(m_write, std::greater{}, &SpeedDescriptor::writeSpeed);
    if (!page)
        return;
    if (m_read.empty() || page->maxReadSpeed > m_read.front().readSpeed)
        m_read.insert(m_read.begin(), {.readSpeed = page->maxReadSpeed, .writeSpeed = kUnlimited});
    m_cdWrite = page->writeSpeeds;
    std::ranges::sort(m_cdWrite, std::greater{});
}

std::optional<StreamingPerformanceDescriptor> SpeedLists::ChooseStreaming(uint32_t readSpeed,
                                                                          uint32_t writeSpeed) const {
    if (m_write.empty())
        return std::nullopt;
    uint8_t flags = 0;
    if (const SpeedDescriptor* choice = FastestWithin(m_read, readSpeed, &SpeedDescriptor::readSpeed)) {
        flags = choice->flags;
        readSpeed = AsLimit(readSpeed) == kUnlimited ? kUnlimited : choice->readSpeed;
    }
    if (const SpeedDescriptor* choice = FastestWithin(m_write, writeSpeed, &SpeedDescriptor::writeSpeed)) {
        flags = choice->flags;
        writeSpeed = choice->writeSpeed;
    }
    return EncodeStreamingDescriptor(flags, readSpeed, writeSpeed);
}

std::optional<uint32_t> SpeedLists::ChooseCdWriteSpeed(uint32_t speed) const {
    if (m_cdWrite.empty())
        return std::nullopt;
    const uint32_t* choice = FastestWithin(m_cdWrite, speed, std::identity{});
    return choice ? *choice : speed;
}

} // namespace tessaly
