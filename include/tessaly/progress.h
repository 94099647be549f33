#pragma once

#include "tessaly/interface.h"

// Stage codes. A _TEST code replaces its twin during a test write.
inline constexpr uint32_t PROGRESS_CREATING_UDF_IMAGE = 5907;
inline constexpr uint32_t PROGRESS_INIT_MEDIA = 5931;
inline constexpr uint32_t PROGRESS_INIT_MEDIA_TEST = 5930;
inline constexpr uint32_t PROGRESS_RECORDING = 5933;
inline constexpr uint32_t PROGRESS_RECORDING_TEST = 5932;
inline constexpr uint32_t PROGRESS_FINALIZING = 5935;
inline constexpr uint32_t PROGRESS_FINALIZING_TEST = 5934;
inline constexpr uint32_t PROGRESS_ERASING = 5936;
inline constexpr uint32_t PROGRESS_FORMATTING = 5937;
inline constexpr uint32_t PROGRESS_WRITING_IMAGE_FILE = 5938;
inline constexpr uint32_t PROGRESS_CLOSING_SESSION = 5940;
inline constexpr uint32_t PROGRESS_CLOSING_SESSION_TEST = 5954;
inline constexpr uint32_t PROGRESS_DLT_REWINDING = 5942;
inline constexpr uint32_t PROGRESS_DLT_WRITING_DDPID = 5943;
inline constexpr uint32_t PROGRESS_DLT_WRITING_CONTROL = 5944;
inline constexpr uint32_t PROGRESS_DLT_WRITING_IMAGE = 5945;
inline constexpr uint32_t PROGRESS_DLT_VERIFYING_DDPID = 5946;
inline constexpr uint32_t PROGRESS_DLT_VERIFYING_CONTROL = 5947;
inline constexpr uint32_t PROGRESS_DLT_VERIFYING_IMAGE = 5948;
inline constexpr uint32_t PROGRESS_WRITING_CDTEXT = 5950;
inline constexpr uint32_t PROGRESS_WRITING_CDTEXT_TEST = 5951;
inline constexpr uint32_t PROGRESS_CLOSING_TRACK = 5952;
inline constexpr uint32_t PROGRESS_CLOSING_TRACK_TEST = 5953;

TESSALY_INTERFACE(IKCDRProgress, "{449D22C1-8D1E-4C7B-B59A-763765E5F632}")
/// The host's callback for burns and copies. COM counting. It is called from the job's thread and
/// from the module's progress ticker.
struct IKCDRProgress : IUnknown {
    /// The job has entered a stage, one of the PROGRESS_ codes. The result is ignored.
    virtual HRESULT SetStage(uint32_t code) = 0;
    /// `percent` runs from 0 to 100. Where `cancel` is not null, storing 1 in it asks a job that can
    /// be cancelled to stop with E_ABORT. The result is ignored.
    virtual HRESULT SetProgress(uint32_t percent, uint32_t* cancel) = 0;
};

TESSALY_INTERFACE(IKdvdProgress, "{9B3E9261-71DC-11D4-A6F3-0004AC584CC3}")
/// The host's callback for authoring and tape output; the same contract as `IKCDRProgress`.
struct IKdvdProgress : IUnknown {
    virtual HRESULT SetStage(uint32_t code) = 0;
    virtual HRESULT SetProgress(uint32_t percent, uint32_t* cancel) = 0;
};

/// The progress table that authoring components are given. It lives as long as the job.
struct ICallBack {
    virtual HRESULT OnStage(uint32_t code) = 0;
    virtual HRESULT OnProgress(uint32_t percent, uint32_t* cancel) = 0;
    virtual void Reserved1() = 0;
    /// The same receiver behind another interface; no reference is added.
    virtual IKCDRProgress* GetCDRProgress() = 0;
    virtual IKdvdProgress* GetDvdProgress() = 0;
    virtual void Reserved2() = 0;
};

TESSALY_INTERFACE(IQVThreadProgressTimer, "{B47B48F2-2AD8-4EC2-A347-8D6478C69E7C}")
/// Reports estimated progress while a drive works in silence. Hand-counted.
struct IQVThreadProgressTimer : IUnknown {
    /// Queues a stage code for the next tick.
    virtual void SetStatus(uint32_t code) = 0;
    /// Ends the ticking; no tick arrives after it returns.
    virtual void Stop() = 0;
    /// Takes the drive's own progress, 0 to 65535, which replaces the estimate once it moves.
    virtual void OnDeviceProgress(int32_t value) = 0;
};
