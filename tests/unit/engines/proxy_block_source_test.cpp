/*
 * Attaches a proxy to an open session of 40 blocks of 2048 bytes and compares what it reads with
 * the source's content.
 */
#include "engines/dvd/proxy_block_source.h"

#include "../model/fake_source.h"

namespace tessaly::test {
namespace {

TEST(ProxyBlockSource, ServesPiecesFromAnyBlockAndNoneBeyondTheEnd) {
    FakeSession fake;
    fake.Add(BLOCKTYPE_MODE1, 40);
    const ConstByteSpan content = fake.sources[0]->content;
    ASSERT_EQ(fake.session->SetBlockSize(2048), S_OK);
    ASSERT_EQ(fake.session->Open(), S_OK);
    CProxyBlockDataSource proxy;
    ASSERT_EQ(proxy.Attach(*fake.session), S_OK);

    Bytes buffer(32 * 2048);
    uint32_t read = 0;
    const auto holds = [&](size_t first, size_t count) {
        return SameBytes(std::span(buffer).first(read), content.subspan(first * 2048, count * 2048));
    };
    // 2049 bytes round up to two whole blocks.
    uint32_t bytesPerRead = 2049;
    ASSERT_EQ(proxy.ReadFirst(7, buffer.data(), &bytesPerRead, &read), S_OK);
    EXPECT_TRUE(holds(0, 2));
    // Later reads give up to 32 blocks and may step back; from block 33 only 40 - 33 = 7 are left.
    for (const auto& [first, count] : {std::pair{2u, 32u}, {1, 32}, {33, 7}}) {
        ASSERT_EQ(proxy.ReadAt(first, buffer.data(), &read), S_OK);
        EXPECT_TRUE(holds(first, count));
    }
}

} // namespace
} // namespace tessaly::test
