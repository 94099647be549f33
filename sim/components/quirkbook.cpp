// The drive quirk table. Its OCDCfg.dat has one answer a line: "vendor|product|revision|item=answer".

#include "sim/components/stand_in.h"
#include "tessaly/components/quirk_table.h"

#include <fstream>

namespace tessaly::sim {
namespace {

// Reads the table anew on each Lookup, so an edit of it shows in the next call.
class QuirkTable final : public StandIn<IQVDeviceQuirkTable> {
public:
    HRESULT Lookup(const char* vendor, const char* product, const char* revision, uint32_t item, char* answer,
                   uint32_t* length, uint32_t flags) override {
        REPORT_CALL("Lookup(%s, %s, %s, %u, %u, %u)", vendor, product, revision, item, *length, flags);
        const std::string model = std::string(vendor) + '|' + product + '|' + revision + '|';
        // The closing '=' keeps item 1 from matching a line for item 12.
        const std::string key = model + std::to_string(item) + '=';

        bool known = false;
        std::string found;
        std::ifstream table(LibraryFolder() + "OCDCfg.dat");
        for (std::string line; std::getline(table, line);) {
            // Any line of the model makes it known, so a known model without the item yields an
            // empty answer and S_OK. Of repeated keys the last line counts.
            known |= line.starts_with(model);
            if (line.starts_with(key))
                found = line.substr(key.size());
        }
        if (!known)
            return E_NO_DEVICE_ENTRY;
        // On entry *length is the room including the terminator, on return the length without it:
        // a 4-letter answer needs 5 and gives 4.
        if (found.size() >= *length)
            return E_INVALIDARG;
        *length = static_cast<uint32_t>(found.copy(answer, found.size()));
        answer[*length] = '\0';
        return S_OK;
    }
};

const StandInClass kClasses[] = {{CLSID_QuirkTable, CreateStandIn<QuirkTable>}};

} // namespace

std::span<const StandInClass> StandInClasses() {
    return kClasses;
}

} // namespace tessaly::sim
