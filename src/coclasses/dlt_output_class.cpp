#include "coclasses/dlt_output_class.h"

namespace tessaly {

HRESULT COVXDLTOutput::Init(const char* imagePath, const DDPPARAM* param) {
    return Serve([&] { return m_output.Init(imagePath, param); });
}

HRESULT COVXDLTOutput::InitEx2(uint32_t flags, const char* videoTsFolder, uintptr_t, const char* workFolder,
                               const DDPPARAM* param) {
    return Serve([&] { return m_output.InitEx2(flags, videoTsFolder, workFolder, param); });
}

HRESULT COVXDLTOutput::OutputToDLT(IQVDevice_SeqAccess* tape, IKdvdProgress* progress, uint32_t flags,
                                   uintptr_t) {
    return Serve([&] { return m_output.OutputToDLT(tape, progress, flags); });
}

HRESULT COVXDLTOutput::OutputDDPID(const char* path) {
    return Serve([&] { return m_output.OutputDDPID(path); });
}

HRESULT COVXDLTOutput::OutputControlDat(const char* path, uintptr_t, uintptr_t) {
    return Serve([&] { return m_output.OutputControlDat(path); });
}

HRESULT COVXDLTOutput::OutputVOBTableDat(const char* path) {
    return Serve([&] { return m_output.OutputVOBTableDat(path); });
}

HRESULT COVXDLTOutput::OutputToFolder(const char* folder, IKdvdProgress* progress, uintptr_t, uintptr_t) {
    return Serve([&] { return m_output.OutputToFolder(folder, progress); });
}

} // namespace tessaly
