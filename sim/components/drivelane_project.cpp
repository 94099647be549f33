/*
 * Provides the objects through which a caller describes a video disc before it is built. A project
 * hands out one disc and a title for each request, and some titles hand out a menu. What the
 * builders need gathers in a single DiscLayerResult inside the project: titles add their photo
 * sets to it and the disc sets its record, both through references. Most other calls are just
 * reported. The objects handed out live inside the project, so the caller must keep it until the
 * last of them, and the result, is no longer in use.
 */
#include "sim/components/drivelane_project.h"

#include <deque>

namespace tessaly::sim {
namespace {

/// An object that belongs to its project, and so counts no references.
template <class First, class... Offered>
class Owned : public First, public Offered... {
public:
    // The lookup covers the `Offered` interfaces, not `First`. For an unknown id the caller gets
    // null together with E_NOINTERFACE.
    HRESULT QueryInterface(REFIID iid, void** object) override {
        *object = FindAmong(iid, static_cast<Offered*>(this)...);
        return *object ? S_OK : E_NOINTERFACE;
    }
    // The constant counts mean that Release() can't delete the object. It must not, since the
    // memory is part of the project or of its list of titles.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
};

// Reports whether an object was passed, not its address, which would change from run to run. The
// object itself is not called.
const char* HostText(void* hostObject) {
    return hostObject ? "object" : "null";
}

// Holds no state: what a caller sets on a menu shows up in the report and nowhere in the result.
class Menu final : public Owned<IDiscLayerMenu, IDiscLayerTitleSource> {
public:
    HRESULT SetName(const char* titleName) override { return Called("Menu.SetName(%s)", titleName); }
    HRESULT SetOption2(uintptr_t value) override {
        // `%u` takes an unsigned int, while uintptr_t is wider in a 64-bit build, so the cast is
        // needed for the arguments to match the format.
        return Called("Menu.SetOption2(%u)", static_cast<unsigned>(value));
    }
    HRESULT SetSource(void* hostObject, uintptr_t, uintptr_t, uintptr_t, uintptr_t) override {
        return Called("Menu.SetSource(%s)", HostText(hostObject));
    }
};

// Changes the shared result through SetPhotoSet() alone. Name, standard, source and language are
// reported and then dropped.
class Title final : public Owned<DiscLayerTitle, IDiscLayerTitle2> {
public:
    Title(DiscLayerResult& result, bool hasMenu) : m_result(result), m_hasMenu(hasMenu) {}

    HRESULT SetName(const char* name, uintptr_t, uintptr_t) override { return Called("SetName(%s)", name); }
    HRESULT SetVideoStandard(uint8_t standard) override { return Called("SetVideoStandard(%u)", standard); }
    HRESULT SetSource(void* hostObject) override { return Called("SetSource(%s)", HostText(hostObject)); }
    HRESULT SetLanguage(uint16_t code) override { return Called("SetLanguage(0x%x)", code); }

    // Appends on each call, so the order of these calls numbers the streams, not the order of
    // AddTitle(). If the second title gets its photos first, they become stream 1. A title that is
    // given no photos leaves no gap, and one that is given two sets yields two streams.
    HRESULT SetPhotoSet(IKdvdPhotoSet* photos, uintptr_t, uintptr_t, uintptr_t) override {
        REPORT_CALL("SetPhotoSet()");
        m_result.photoSets.emplace_back(photos);
        return S_OK;
    }

    // A title without a menu is no error: the call succeeds and gives null, so callers must test
    // the pointer as well as the result.
    HRESULT GetMenu(IDiscLayerMenu** menu, uintptr_t, uintptr_t) override {
        REPORT_CALL("GetMenu()");
        *menu = m_hasMenu ? &m_menu : nullptr;
        return S_OK;
    }

    HRESULT Reserved1() override { return E_NOTIMPL; }
    HRESULT Reserved2() override { return E_NOTIMPL; }
    HRESULT Reserved3() override { return E_NOTIMPL; }
    HRESULT Reserved4() override { return E_NOTIMPL; }
    HRESULT Reserved5() override { return E_NOTIMPL; }
    HRESULT Reserved7() override { return E_NOTIMPL; }
    HRESULT Reserved8() override { return E_NOTIMPL; }
    HRESULT Reserved9() override { return E_NOTIMPL; }
    HRESULT Reserved10() override { return E_NOTIMPL; }
    HRESULT Reserved11() override { return E_NOTIMPL; }
    HRESULT Reserved12() override { return E_NOTIMPL; }
    HRESULT Reserved13() override { return E_NOTIMPL; }
    HRESULT Reserved14() override { return E_NOTIMPL; }
    HRESULT Reserved15() override { return E_NOTIMPL; }
    HRESULT Reserved16() override { return E_NOTIMPL; }
    HRESULT Reserved17() override { return E_NOTIMPL; }
    HRESULT Reserved18() override { return E_NOTIMPL; }
    HRESULT Reserved20() override { return E_NOTIMPL; }
    HRESULT Reserved21() override { return E_NOTIMPL; }

private:
    // Refers to the project's own result, which must outlive the title.
    DiscLayerResult& m_result;
    bool m_hasMenu;
    // Held by value, so a menu pointer is good for as long as its title exists.
    Menu m_menu;
};

class Disc final : public Owned<IDiscLayerDisc> {
public:
    explicit Disc(DiscLayerResult& result) : m_result(result) {}

    // Keeps the pointer and copies nothing, so the record must stay alive while the result is in
    // use. A later call replaces the earlier record.
    HRESULT SetDiscRecord(DiscLayerRecord* record, uintptr_t, uintptr_t, uint16_t value, uintptr_t) override {
        REPORT_CALL("SetDiscRecord(%u)", value);
        m_result.discRecord = record;
        return S_OK;
    }

    // The reserved calls answer without a report, so an observer doesn't see them.
    HRESULT Reserved1() override { return E_NOTIMPL; }
    HRESULT Reserved2() override { return E_NOTIMPL; }
    HRESULT Reserved3() override { return E_NOTIMPL; }
    HRESULT Reserved4() override { return E_NOTIMPL; }
    HRESULT Reserved5() override { return E_NOTIMPL; }
    HRESULT Reserved6() override { return E_NOTIMPL; }
    HRESULT Reserved7() override { return E_NOTIMPL; }
    HRESULT Reserved8() override { return E_NOTIMPL; }
    HRESULT Reserved9() override { return E_NOTIMPL; }
    HRESULT Reserved10() override { return E_NOTIMPL; }
    HRESULT Reserved11() override { return E_NOTIMPL; }
    HRESULT Reserved12() override { return E_NOTIMPL; }
    HRESULT Reserved13() override { return E_NOTIMPL; }
    HRESULT Reserved14() override { return E_NOTIMPL; }
    HRESULT Reserved15() override { return E_NOTIMPL; }
    HRESULT Reserved16() override { return E_NOTIMPL; }
    HRESULT Reserved17() override { return E_NOTIMPL; }
    HRESULT Reserved18() override { return E_NOTIMPL; }
    HRESULT Reserved19() override { return E_NOTIMPL; }

private:
    DiscLayerResult& m_result;
};

// Owns the result and the objects that write to it. Titles are added one by one and are not
// removed before the project ends.
class Project final : public StandIn<IDiscLayerProject> {
public:
    // Gives out the live result, not a copy. Photo sets and a record that are set after this call
    // show up in it too.
    HRESULT GetResult(DiscLayerResult** result) override {
        REPORT_CALL("GetResult()");
        *result = &m_result;
        return S_OK;
    }

    // Repeated calls give the same disc.
    HRESULT GetDisc(IDiscLayerDisc** disc, uintptr_t) override {
        REPORT_CALL("GetDisc()");
        *disc = &m_disc;
        return S_OK;
    }

    // The count is taken before the new title is added: 0, 1 and 2 titles so far give a title
    // with, without and with a menu.
    HRESULT AddTitle(DiscLayerTitle** title, uintptr_t) override {
        REPORT_CALL("AddTitle()");
        *title = &m_titles.emplace_back(m_result, m_titles.size() % 2 == 0);
        return S_OK;
    }

    HRESULT Reserved1() override { return E_NOTIMPL; }
    HRESULT Reserved2() override { return E_NOTIMPL; }
    HRESULT Reserved3() override { return E_NOTIMPL; }
    HRESULT Reserved4() override { return E_NOTIMPL; }
    HRESULT Reserved5() override { return E_NOTIMPL; }
    HRESULT Reserved6() override { return E_NOTIMPL; }
    HRESULT Reserved8() override { return E_NOTIMPL; }
    HRESULT Reserved9() override { return E_NOTIMPL; }
    HRESULT Reserved10() override { return E_NOTIMPL; }
    HRESULT Reserved12() override { return E_NOTIMPL; }
    HRESULT Reserved13() override { return E_NOTIMPL; }
    HRESULT Reserved14() override { return E_NOTIMPL; }
    HRESULT Reserved15() override { return E_NOTIMPL; }
    HRESULT Reserved16() override { return E_NOTIMPL; }
    HRESULT Reserved17() override { return E_NOTIMPL; }
    HRESULT Reserved18() override { return E_NOTIMPL; }
    HRESULT Reserved19() override { return E_NOTIMPL; }
    HRESULT Reserved20() override { return E_NOTIMPL; }
    HRESULT Reserved21() override { return E_NOTIMPL; }
    HRESULT Reserved22() override { return E_NOTIMPL; }
    HRESULT Reserved23() override { return E_NOTIMPL; }
    HRESULT Reserved24() override { return E_NOTIMPL; }
    HRESULT Reserved25() override { return E_NOTIMPL; }
    HRESULT Reserved26() override { return E_NOTIMPL; }
    HRESULT Reserved27() override { return E_NOTIMPL; }
    HRESULT Reserved28() override { return E_NOTIMPL; }
    HRESULT Reserved29() override { return E_NOTIMPL; }
    HRESULT Reserved30() override { return E_NOTIMPL; }
    HRESULT Reserved31() override { return E_NOTIMPL; }
    HRESULT Reserved32() override { return E_NOTIMPL; }
    HRESULT Reserved33() override { return E_NOTIMPL; }
    HRESULT Reserved34() override { return E_NOTIMPL; }

private:
    // Must stay ahead of the members below. They hold references to it, so it has to be built
    // before them and destroyed after them.
    DiscLayerResult m_result;
    // A deque leaves its elements in place when it grows at the end. A vector could move them, and
    // the title pointers already handed out would dangle.
    std::deque<Title> m_titles;
    Disc m_disc{m_result};
};

} // namespace

HRESULT CreateDiscLayerProject(REFIID iid, void** object) {
    return CreateStandIn<Project>(iid, object);
}

} // namespace tessaly::sim
