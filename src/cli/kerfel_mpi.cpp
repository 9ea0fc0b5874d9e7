// The command-line program kerfel-mpi: kerfel's run over all the processes of an MPI job
// (mpirun -np N kerfel-mpi ...).
#include "mpi/MpiProgram.h"

int main(int argc, char** argv) { return runOnAllRanks(argc, argv); }
