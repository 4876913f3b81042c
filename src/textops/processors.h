// The processors the program may run on. Implemented with the file layer of
// each platform (files_posix.cc, files_windows.cc), which holds its system
// calls.
#ifndef TEXTOPS_PROCESSORS_H_
#define TEXTOPS_PROCESSORS_H_

namespace textops {

// Returns the number of processors that the program may run on: those of its
// affinity mask (so 1 under `taskset -c 0`); at least 1.
unsigned ProcessorCount();

}  // namespace textops

#endif  // TEXTOPS_PROCESSORS_H_
