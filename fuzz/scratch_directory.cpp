/*
 * Makes the scratch folder on the first call and ends the run if that fails.
 */
#include "fuzz/scratch_directory.h"

#include "fuzz/fuzz_check.h"
#include "tests/support/working_directory.h"

void EnterScratchDirectory() {
  static TemporaryWorkingDirectory scratch;
  Require(scratch.Ready(), "a scratch working directory can be made");
}
