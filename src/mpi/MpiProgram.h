#pragma once
// The program kerfel-mpi: one run of kerfel over all the processes of an MPI job, with the
// options, standard output and result files of kerfel (rank 0 prints and writes them) and a
// line per rank at the end. Returns the exit status, the same on every rank.
int runOnAllRanks(int argc, char** argv);
