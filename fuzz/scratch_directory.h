#pragma once
// The harnesses' code writes fixed file names into the working directory ("Temp.txt",
// "Temp.pls"), so each run works in a fresh folder of its own, removed when the run ends
// normally. Call it from LLVMFuzzerInitialize, which runs before libFuzzer reads the corpus:
// the run's paths must therefore be absolute.
void EnterScratchDirectory();
