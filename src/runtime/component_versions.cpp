#include "runtime/component_versions.h"

#include "runtime/error.h"
#include "runtime/module.h"
#include "runtime/registry.h"
#include "runtime/text.h"

#include <vector>

namespace tessaly {
namespace {

struct RelatedComponent {
    const char* classId;
    const char* library;
};

constexpr RelatedComponent kRelatedComponents[] = {
    {"{9A2436EA-F658-4AC2-8ACB-73072EDD59D1}", "Tessaly.dll"},
    {"{BB37EFA1-7BA6-437D-99AA-16E023451DE2}", "drivelane.dll"},
    {"{4281B857-D41F-4165-B9E6-BE3DD5B24109}", "platterhost.dll"},
    {"{AED51F91-EBE9-4344-84A6-D116C4EC40D8}", "chorusmill.dll"},
    {"{7630D6A2-4512-4ca2-915D-F457BC782564}", "vobsmith.dll"},
    {"{9885A107-6FB9-4D28-8864-8DB73413B7E9}", "tracewell.dll"},
    {"{DC377543-0DAB-4737-87DF-A7BB78769370}", "vobscribe.dll"},
    {"{1A0F0959-3DBA-4361-80C6-F1520D3832F5}", "titlescope.dll"},
    {"{BD351036-74A1-4904-AB72-5625C8E9CB18}", "fstacker.dll"},
    {"{B4346D2E-E989-49B1-B3AB-4506028194C6}", "platepour.dll"},
    {"{F81D4B21-8E41-4283-B854-C2343756A157}", "volscan.dll"},
    {"{8C68F8A3-0F03-4DAB-970E-4DDDD03ED6B0}", "volforge.dll"},
};

constexpr DWORD kFixedInfoSignature = 0xFEEF04BD;

} // namespace

std::optional<FileVersion> ReadFileVersion(const std::string& path) {
    std::vector<uint8_t> resource(GetFileVersionInfoSizeA(path.c_str(), nullptr));
    void* found = nullptr;
    UINT size = 0;
    if (resource.empty() ||
        !GetFileVersionInfoA(path.c_str(), 0, static_cast<DWORD>(resource.size()), resource.data()) ||
        !VerQueryValueA(resource.data(), "\\", &found, &size) || size < sizeof(VS_FIXEDFILEINFO))
        return std::nullopt;

    const auto& info = *static_cast<const VS_FIXEDFILEINFO*>(found);
    if (info.dwSignature != kFixedInfoSignature)
        return std::nullopt;
    return FileVersion{Format("%d.%d.%d.%d", HIWORD(info.dwFileVersionMS), LOWORD(info.dwFileVersionMS),
                              HIWORD(info.dwFileVersionLS), LOWORD(info.dwFileVersionLS)),
                       (info.dwFileFlags & VS_FF_DEBUG) != 0};
}

HRESULT DumpRelatedDllInformation(IXLogUtil2* log) {
    if (!log)
        return S_OK;
    log->WriteFormatted(0, FALSE, FALSE, "== Dump all related DLL information");
    for (const RelatedComponent& component : kRelatedComponents)
        DumpComponentVersion(component.classId, component.library, log, 0);
    log->WriteFormatted(0, FALSE, FALSE, "== End of all related DLL information");
    return S_OK;
}

HRESULT DumpComponentVersion(const char* classId, const char* library, IXLogUtil2* log, int32_t indent) {
    if (!classId || !log)
        return Fail(E_INVALIDARG);
    std::string path;
    const bool registered = ReadRegistryString(
        HKEY_CLASSES_ROOT, Format("%s\\%s\\%s", "CLSID", classId, "InprocServer32"), "", path);
    auto version = registered ? ReadFileVersion(path) : std::nullopt;
    // Components are loaded from the module's folder before the registry is asked, so a module used
    // without registration has them there.
    if (!version && library) {
        std::string beside = Module().folder + library;
        if ((version = ReadFileVersion(beside)))
            path = std::move(beside);
    }
    if (!version) {
        log->WriteFormatted(indent, TRUE, FALSE, "{%s}\t[%s] is not installed correctly.", library, classId);
        return Fail(E_FAIL);
    }
    const std::string text = "[" + version->number + "]" + (version->debug ? " [Debug version]" : "");
    log->WriteFormatted(indent, TRUE, FALSE, "{%16s}\t[%s]\t%s\t[%s]", library, path.c_str(), text.c_str(),
                        classId);
    return S_OK;
}

} // namespace tessaly
