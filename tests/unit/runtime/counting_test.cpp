/*
 * Tests the reference counting of objects shared between a host and the module, and the bridge
 * that passes progress on to host callbacks. Probe reports its own end through a flag, so that
 * lifetimes can be followed without touching a dead object. The bridge tests use recording
 * callbacks, whose reference counts show what the bridge holds and whose lists show what reached
 * them.
 */
#include "runtime/com/hand_counted.h"
#include "runtime/progress_bridge.h"
#include "support/callbacks.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

class Probe final : public HandCounted<IKCDRProgress> {
public:
    // The flag belongs to the caller and must outlive the probe, because the destructor writes to
    // it.
    explicit Probe(bool& alive) : m_alive(alive) { m_alive = true; }
    ~Probe() override { m_alive = false; }
    HRESULT SetStage(uint32_t) override { return S_OK; }
    HRESULT SetProgress(uint32_t, uint32_t*) override { return S_OK; }

private:
    bool& m_alive;
};

TEST(HandCounted, EndsWhenBothTheHostAndTheModuleAreDone) {
    // A and R: the host's AddRef and Release. H and D: the module takes and drops a hold.
    // The object must end with the last step and no sooner.
    const struct {
        // A lent object waits for the host's Release, while one that was not lent ends with the
        // module's last hold: HD is enough for it, but the lent one needs HDR. In AARR the host's
        // two AddRefs are matched by two Releases, and the second ends the object.
        bool lent;
        std::string_view steps;
    } cases[] = {
        {true, "R"},    {true, "AR"},   {true, "HDR"}, {true, "AHDR"}, {true, "HRD"},  {true, "AHRD"},
        {true, "HDAR"}, {true, "AARR"}, {false, "R"},  {false, "HD"},  {false, "HRD"}, {false, "AHDR"},
    };
    for (const auto& [lent, steps] : cases) {
        bool alive = false;
        auto made = MakeRef<Probe>(alive);
        if (lent)
            made->Lend();
        // Detach takes the pointer out of the smart pointer, so that the steps alone decide when
        // the object ends.
        IKCDRProgress* const object = made.Detach();
        Ref<IKCDRProgress> hold;
        for (const char step : steps) {
            // Stops the test before a step could call an object that ended too soon.
            ASSERT_TRUE(alive) << steps;
            if (step == 'A')
                object->AddRef();
            else if (step == 'R')
                object->Release();
            else
                hold = step == 'H' ? object : nullptr;
        }
        EXPECT_FALSE(alive) << steps;
    }
}

TEST(HandCounted, AQueryAddsNoReferenceAndAFailedOneLeavesTheOutput) {
    bool alive = false;
    const auto probe = MakeRef<Probe>(alive);
    // Any non-null address serves as a marker: a failed query that cleared the output would be
    // noticed.
    void* output = &alive;
    EXPECT_EQ(probe->QueryInterface(IID_IKdvdProgress, &output), E_NOINTERFACE);
    EXPECT_EQ(output, &alive);
    EXPECT_NE(Borrow<IKCDRProgress>(probe.Get()), nullptr);
    // A count of two here means that neither the failed query nor Borrow left a reference behind.
    EXPECT_EQ(probe->AddRef(), 2u);
    EXPECT_EQ(probe->Release(), 1u);
}

TEST(HandCounted, AHoldOnAHostsObjectIsAnOrdinaryReference) {
    ProgressRecord hostObject;
    {
        const Ref<IKCDRProgress> hold = &hostObject;
        EXPECT_EQ(hostObject.References(), 2u);
    }
    EXPECT_EQ(hostObject.References(), 1u);
}

TEST(ProgressBridge, ReachesEveryCallbackThroughEveryPart) {
    ProgressRecord cd;
    ProgressRecord dvd;
    {
        const auto bridge = MakeRef<CXProg>();
        EXPECT_EQ(bridge->SetCallbacks(&cd, &dvd), E_INVALIDARG);
        EXPECT_EQ(bridge->SetCallbacks(nullptr, nullptr), E_INVALIDARG);
        EXPECT_EQ(bridge->SetCallbacks(&cd, nullptr), S_OK);
        EXPECT_EQ(bridge->SetCallbacks(&cd, nullptr), S_OK);
        // A null argument leaves the other callback in place: cd is still referenced afterwards.
        // The count of two, its own and one of the bridge, also shows that setting it twice took
        // one reference.
        EXPECT_EQ(bridge->SetCallbacks(nullptr, &dvd), S_OK);
        EXPECT_EQ(cd.References(), 2u);

        dvd.CancelFrom(0);
        uint32_t cancel = 0;
        bridge->OnStage(1);
        bridge->GetCDRProgress()->SetStage(2);
        // Reaches the DVD interface through the CDR one. The cancel request comes from dvd alone
        // and must still arrive in the caller's flag.
        Borrow<IKdvdProgress>(bridge->GetCDRProgress())->SetProgress(40, &cancel);
        EXPECT_EQ(cancel, 1u);
    }
    // The bridge is gone by now and must have returned its references.
    for (const ProgressRecord* callback : {&cd, &dvd}) {
        EXPECT_EQ(callback->Stages(), (std::vector<uint32_t>{1, 2}));
        EXPECT_EQ(callback->Percents(), std::vector<uint32_t>{40});
        EXPECT_EQ(callback->References(), 1u);
    }
}

TEST(ProgressBridge, ACallbackThatOnlyTheOldOneHoldsSurvivesTheChange) {
    ChainLink<ProgressRecord> first;
    ChainLink<ProgressRecord> second;
    first.next = static_cast<IKCDRProgress*>(&second);
    // Gives up the link's initial reference, so that the one held by first.next is all that keeps
    // second alive.
    second.Release();
    const auto bridge = MakeRef<CXProg>();
    ASSERT_EQ(bridge->SetCallbacks(&first, nullptr), S_OK);
    first.Release();

    // The bridge has to take its reference to second before it drops first. In the other order,
    // the end of first would release second while it is being installed.
    ASSERT_EQ(bridge->SetCallbacks(&second, nullptr), S_OK);
    EXPECT_TRUE(first.ended);
    EXPECT_FALSE(second.ended);
    bridge->OnStage(PROGRESS_RECORDING);
    EXPECT_EQ(second.Stages(), std::vector<uint32_t>{PROGRESS_RECORDING});
}

} // namespace
} // namespace tessaly::test
