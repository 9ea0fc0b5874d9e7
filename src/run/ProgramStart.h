#pragma once
// What a command-line program does before it starts a run: set up the allocator, claim the
// working directory for the solver's files and choose the memory limit.
class Kerfel_Orvane13;

// Claims the working directory with the lock file; a directory held by another run, or one where
// the lock cannot be created, ends the run with a RunError.
void claimWorkingDirectory();

// "-maxmemory", or the memory available when the run starts: a run that needs more ends with an error
// instead of swapping the machine to a halt or being killed without a word.
int memoryLimitMegabytes(const Kerfel_Orvane13& kerfel);

// Small freed blocks merge with their free neighbours at once instead of waiting in per-size lists
// of the allocator (where the C library has them).
void mergeFreedBlocksAtOnce();
