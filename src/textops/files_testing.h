// What the tests of the file layer need of it beyond files.h: the failures
// that a test cannot make the system give on demand. The program never calls
// these.
#ifndef TEXTOPS_FILES_TESTING_H_
#define TEXTOPS_FILES_TESTING_H_

namespace textops {

// While `fail` holds, every FileReplacement's flush to disk (Flush(), and
// the one in Commit()) fails without asking the system, as a failing disk
// or a network share that went away would make it fail.
void MakeFlushesFailForTesting(bool fail);

}  // namespace textops

#endif  // TEXTOPS_FILES_TESTING_H_
