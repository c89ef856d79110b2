/*
 * Keeps a borrowed pointer to the test's dialog answers, null until installed.
 */
#include "dialogs/dialogs.h"

namespace {
DialogAnswers* installedAnswers = nullptr;
}

void answerDialogsForTesting(DialogAnswers* answers) { installedAnswers = answers; }

DialogAnswers* dialogAnswersForTesting() { return installedAnswers; }
