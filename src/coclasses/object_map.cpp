#include "coclasses/object_map.h"

#include "coclasses/burn_com.h"
#include "coclasses/direct_cd.h"
#include "coclasses/disc_image_util.h"
#include "coclasses/disc_manager_com.h"
#include "coclasses/dlt_output_class.h"
#include "coclasses/share_log_class.h"
#include "tessaly/class_ids.h"

namespace tessaly {
namespace {

constexpr bool kProgrammable = true;

constinit ClassFactory classes[] = {
    {CLSID_OVXAudioCDManager, "OVXAudioCDManager", !kProgrammable, MakeCoClass<COVXAudioCDManager>},
    {CLSID_OVXBurnCom, "OVXBurnCom", !kProgrammable, MakeCoClass<COVXBurnCom>},
    {CLSID_OVXDirectCD, "OVXDirectCD", !kProgrammable, MakeCoClass<COVXDirectCD>},
    {CLSID_OVXDLTOutput, "OVXDLTOutput", !kProgrammable, MakeCoClass<COVXDLTOutput>},
    {CLSID_OVXDiscManager, "OVXDiscManager", kProgrammable, MakeCoClass<COVXDiscManager>},
    {CLSID_DiscImageUtil, "DiscImageUtil", kProgrammable, MakeCoClass<CDiscImageUtil>},
    {CLSID_IQVShareLog, "IQVShareLog", kProgrammable, MakeCoClass<CIQVShareLog>},
};

} // namespace

std::span<ClassFactory> ObjectMap() {
    return classes;
}

} // namespace tessaly
