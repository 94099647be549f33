#pragma once

// One writer for each way of recording, and its twin for a drive that shares its source with others.

#include "engines/dvd/block_feed.h"
#include "engines/dvd/dvd_job.h"

namespace tessaly {

/// DVD+R, BD-R and HD DVD-R.
HRESULT _WriteDVDPlusR(const DvdJob& job);
HRESULT _WriteDVDPlusRShared(const DvdJob& job, SharedFeed& feed);

/// DVD-R, left open for another session.
HRESULT _WriteIncremental(const DvdJob& job);
HRESULT _WriteIncrementalShared(const DvdJob& job, SharedFeed& feed);

/// DVD-R and sequential DVD-RW.
HRESULT _WriteDiscAtOnce(const DvdJob& job);
HRESULT _WriteDiscAtOnceShared(const DvdJob& job, SharedFeed& feed);

/// Any blank sequential medium, a reserved track at a time.
HRESULT _WriteDiscAtOnceMultiTrack(const DvdJob& job);

/// DVD-RW and HD DVD-RW.
HRESULT _WriteRestrictedOverwrite(const DvdJob& job);
HRESULT _WriteRestrictedOverwriteShared(const DvdJob& job, SharedFeed& feed);

/// DVD+RW, until its format is complete.
HRESULT _WriteDVDPlusRW(const DvdJob& job);
HRESULT _WriteDVDPlusRWShared(const DvdJob& job, SharedFeed& feed);

/// DVD-RAM, and formatted BD-RE and DVD+RW.
HRESULT _WriteRandomWritable(const DvdJob& job);
HRESULT _WriteRandomWritableShared(const DvdJob& job, SharedFeed& feed);

} // namespace tessaly
