#pragma once

// The least that a program can do for the same bytes. Nothing here calls Tessaly.

#include <string>

namespace tessaly::bench {

/// One thread reads the file into a ring of 128 pieces of 64 KiB, as deep as Tessaly's read-ahead, and
/// the other takes each piece and gives it back untouched. Two semaphores count the free and the full.
void PassBetweenThreads(const std::string& path);

/// Reads 64 KiB and writes them, until the file ends.
void CopyPlainly(const std::string& from, const std::string& to);
/// The same, and then waits until the copy is on the disk.
void CopyAndFlush(const std::string& from, const std::string& to);

} // namespace tessaly::bench
