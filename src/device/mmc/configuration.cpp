#include "device/mmc/configuration.h"

namespace tessaly {
namespace {

constexpr size_t kLengthFieldSize = 4;
constexpr size_t kCurrentProfileAt = 6;
constexpr size_t kReplyHeaderSize = 8;
constexpr size_t kProfileDescriptorSize = 4;

ByteView Descriptors(ByteView reply) {
    return reply.Sub(0, kLengthFieldSize + reply.Be32(0)).Sub(kReplyHeaderSize);
}

} // namespace

FeatureDescriptor FirstFeature(ByteView reply, Feature feature) {
    const FeatureDescriptor first{Descriptors(reply)};
    if (!first.bytes.Has(0, FeatureDescriptor::kHeaderSize) || Feature{first.bytes.Be16(0)} != feature)
        return {};
    return {first.bytes.Sub(0, FeatureDescriptor::kHeaderSize + first.AdditionalLength())};
}

Profile CurrentProfile(ByteView reply) {
    return Descriptors(reply).Empty() ? Profile::None : Profile{reply.Be16(kCurrentProfileAt)};
}

std::vector<Profile> ListedProfiles(FeatureDescriptor profileList) {
    std::vector<Profile> profiles;
    for (const ByteView entry :
         profileList.bytes.Sub(FeatureDescriptor::kHeaderSize).Records(kProfileDescriptorSize))
        profiles.push_back(Profile{entry.Be16(0)});
    return profiles;
}

} // namespace tessaly
