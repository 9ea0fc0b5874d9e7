/*
 * Each text is a constexpr C string in namespace msg. Most are printf formats filled by
 * std::fprintf or by runError, whose snprintf gets the arguments as passed, so each specifier must
 * match the type its caller hands over. kParameters and kCannotParse have neither a specifier nor
 * a newline, so neither is a whole line by itself.
 */
#pragma once
// Every text the program shows a user, in one place. Lines on standard output start with
// "STAT | " (statistics), "ERROR| " (a fatal error; the run ends with status 1) or
// "Warning| " (the run goes on); "Progress| " lines go to standard error. The README lists
// them; a test keeps the two in step.

namespace msg {

// Run control
constexpr const char* kParameters = "STAT | Parameters: ";
// Filled by StageProgress::report with the stage name, elapsed seconds as long long and the share
// text. For example, "reading", 30 and "1200 of 5000 bytes" give "Progress| reading: 30 s so far,
// 1200 of 5000 bytes done".
constexpr const char* kProgress = "Progress| %s: %lld s so far, %s done\n";
constexpr const char* kCannotParse = "ERROR| can NOT parse: ";
constexpr const char* kInputWires = "STAT | # of input wires = %d\n";
constexpr const char* kInitialComponents = "STAT | # of ininitial components = %d\n";
// %.2f takes a double number of seconds shown with two decimals, so 12.345 prints as 12.35s.
constexpr const char* kRuntimeGraph = "STAT | runtime of graph construction = %.2fs\n";
constexpr const char* kRuntimePreselect = "STAT | runtime of end-cut pre-selection = %.2fs\n";
constexpr const char* kComponentsAfter = "STAT | # of components after simplification = %d\n";
constexpr const char* kRuntimeColor = "STAT | runtime of color assignment = %.2fs\n";
constexpr const char* kProvenComponents = "STAT | # of components proven optimal = %d\n";
// %.10g prints up to ten significant digits and drops trailing zeros, so a gap of 0.5 shows as
// 0.5.
constexpr const char* kTotalGap = "STAT | total gap = %.10g\n";
constexpr const char* kSolveIlpFailed = "ERROR| in solve ILP (please check the ILP input file '%s' )\n";
// Thrown by claimWorkingDirectory with the lock holder's process id as an int and the lock file's
// name.
constexpr const char* kWorkDirInUse =
    "ERROR| the working directory is in use by another run (process %d holds %s); run in a directory of its own\n";
// Filled by claimWorkingDirectory with the lock file name and std::strerror(errno) for the failed
// lock.
constexpr const char* kCannotLock = "ERROR| cannot create %s in the working directory: %s\n";
// Its one %s gets only a file name. refuseWorkingFile passes the last part of the path, and
// claimWorkingDirectory passes the lock file name.
constexpr const char* kWorkingFileNotRegular =
    "ERROR| %s in the working directory is a symbolic link or not a regular file; remove it or run in a directory of its own\n";
// %d takes the int from memoryLimitMegabytes, which is -maxmemory or the default limit read at
// start.
constexpr const char* kOutOfMemory =
    "ERROR| out of memory: the run needs more than %d MB (-maxmemory); nothing was written\n";

// Layout reader
constexpr const char* kNotAscii = "ERROR| is not a ascii file\n";
constexpr const char* kBinaryLayoutHint =
    "ERROR| %s is a GDSII or OASIS file: write it as a text layout first with tools/kerfel-import (see docs/KLAYOUT.md)\n";
constexpr const char* kCannotOpen = "ERROR| cannot open file: %s: %s\n";
constexpr const char* kReadingError = "ERROR| in reading\n";
constexpr const char* kBadLayerLine = "ERROR| line %d: expected a number after %s, found \"%s\"\n";
constexpr const char* kBadUnitsLine = "ERROR| line %d: expected \"UNITS: <user units>, <metres per unit>\" with a positive number of metres per unit, found \"%s\"\n";
constexpr const char* kNoUnitsLine = "ERROR| %s: no \"UNITS: <user units>, <metres per unit>\" line after the HEADER, BGNLIB and LIBNAME lines\n";
constexpr const char* kLineTooLong = "ERROR| line %d is longer than %d characters; this is not a text layout\n";
constexpr const char* kCoordinateNotInteger = "ERROR| line %d: coordinate \"%s\" is not a whole number of database units\n";
// The bound in this text equals MAX_COORDINATE in global.h, but it is a literal, so changing the
// constant leaves the text as it is.
constexpr const char* kCoordinateRange = "ERROR| line %d: coordinate %s does not fit within +-1073741822 after scaling\n";
constexpr const char* kStoppedAtEmptyLine = "Warning| empty coordinate line %d: reading stopped after %d wires\n";
constexpr const char* kNoCoordinates = "Warning| line %d: no coordinates on the line after DATATYPE or BOXTYPE; element skipped\n";
constexpr const char* kPolygonNotConverted = "Warning| wire %d: polygon could not be cut into rectangles; the wire has no boxes\n";
// %lld needs a long long count and %g a double scale.
constexpr const char* kCoordinatesRounded =
    "Warning| %lld points are not on whole nanometres at %g metres per database unit; each was moved to the nearest nanometre\n";
constexpr const char* kNoEndLib = "Warning| the file ends without ENDLIB after line %d: it may be cut short; the %d wires read are used\n";
constexpr const char* kPlacementsNotExpanded =
    "Warning| %d SREF/AREF placements are not expanded: only the elements written out in the file are read (tools/kerfel-import flattens a hierarchy)\n";
constexpr const char* kLayerEmpty = "Warning| layer %d holds no wire; the file's elements are on layers %s: choose one with -layer\n";
constexpr const char* kNoElements = "Warning| layer %d holds no wire: the file has no BOUNDARY or BOX element\n";
constexpr const char* kPolygonNotSimple = "Warning| wire %d: polygon edges cross or touch at (%d, %d); the wire has no boxes\n";
constexpr const char* kRepeatedWires =
    "Warning| %d wires repeat an earlier wire exactly (first: %s); each is kept and decomposed as a wire of its own\n";

// Geometry
constexpr const char* kCollinear = "ERROR| PTR::polygon(), find three continuous points are on a line\n";

// Layout records and graphs
constexpr const char* kColorOutOfRange = "Warning| In mySuperShape::setMultiColorFinal(), color = %d\n";
// All three arguments must be int; a container size is size_t and does not match %d.
constexpr const char* kAddConflictEdge = "Error in addConflictEdge(%d, %d), m_nodes.size() = %d\n";

// Solver run and read-back
constexpr const char* kCannotWriteModel = "ERROR| cannot write the ILP model file %s in the working directory\n";
constexpr const char* kSolverNotFound = "ERROR| solver command %s not found on PATH\n";
constexpr const char* kSolverFailed = "ERROR| solver run failed with exit status %d; no solution used\n";
// The %d is the -solvertimeout value in seconds.
constexpr const char* kSolverTimedOut = "ERROR| solver run did not finish within %d seconds (-solvertimeout); stopped\n";
constexpr const char* kCannotOpenSolution = "ERROR| cannot open ILP solution file %s\n";
constexpr const char* kBadSolutionValue = "ERROR| %s line %d: %s has no integer value (found \"%s\")\n";
constexpr const char* kSolutionIndexOutOfRange = "Warning| %s line %d: %s is not a variable of component %d; ignored\n";
// %s names the variable, the first %d is its value and the second the component.
constexpr const char* kValueNotBinary = "ERROR| the solver gave %s the value %d in component %d; a 0-1 variable takes 0 or 1\n";
constexpr const char* kValueMissing = "ERROR| the solver gave no value to %s in component %d (%d masks and end-cuts without a value)\n";
// Three ints in order: the component, the values found and the variables expected.
constexpr const char* kSolutionSize = "ERROR| the solver gave component %d %d values for %d variables\n";

// Result files
constexpr const char* kCannotWriteOutput = "ERROR| cannot write output file: %s\n";
constexpr const char* kOutputIsInput = "ERROR| %s %s is the input layout; give the result another name\n";
constexpr const char* kOutputsCoincide = "ERROR| %s and %s name the same file %s; give each result its own\n";
constexpr const char* kOutputIsWorkingFile = "ERROR| %s %s is the run's working file %s; give the result another name\n";
// The message's defaults, -layer + 100 and -layer + 101, are text only; nothing here sets them.
constexpr const char* kOutputLayersCoincide =
    "ERROR| -outlib needs three different layers, but %s and %s are both %d (-cutlayer defaults to -layer + 100, -markerlayer to -layer + 101)\n";
constexpr const char* kConflicts = "STAT | # of conflicts = %d\n";
// The text names exit status 3, which is kTooManyConflictsStatus in global.h; the two are separate
// literals.
constexpr const char* kTooManyConflicts =
    "ERROR| %d conflicts remain unresolved, more than -maxconflicts %d; the result files are written (exit status 3)\n";
constexpr const char* kStitches = "STAT | # of stitches = %d\n";
constexpr const char* kEndCuts = "STAT | # of end-cuts = %d\n";
constexpr const char* kCheckFailed = "Warning| component %d: %s\n";
// Two ints: the piece count and the largest count drawn.
constexpr const char* kPictureTooLarge =
    "Warning| %d pieces are too many to draw (at most %d); no picture written, give -svgwin x1,y1,x2,y2\n";

// kerfel-mpi: a run over the processes of an MPI job
constexpr const char* kRankFigures =
    "STAT | rank %d: %d wires read, %d wires held, %d components held, %d wires built, %d components solved, %.2f s elapsed, peak memory %lld MB, %lld bytes sent\n";
// %d takes the failing process's number and %s its error text.
constexpr const char* kRankFailed = "ERROR| process %d of the MPI run failed: %s\n";

}  // namespace msg
