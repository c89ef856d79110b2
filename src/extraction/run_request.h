// What a run is asked to do, from its arguments: a dictionary named (dropped on the program, or
// opened with it), one to choose, the program's use or version, or nothing at all.
#pragma once

#include "text/text.h"

enum class RunKind { hint, dictionary, nothingChosen, help, version };

struct RunRequest {
  RunKind kind;
  WideText dictionary;  // the dictionary's name as given or chosen (RunKind::dictionary)
};

// The first argument decides. None: the hint. "--choose": the dictionary that follows it, or
// else the one the user chooses in the Open dialog (nothing chosen when they cancel it).
// "--help" or "-h": the program's use; "--version": its version. Anything else names the
// dictionary, so that a file named like one of these is read when named as a path (./--help).
RunRequest requestedRun();

// What --help and --version tell.
WideText helpText();
WideText versionText();
