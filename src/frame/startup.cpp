/*
 * Installs the record, sets the start values, runs the extraction once and takes the record out
 * before returning, because both program entries free it after the call.
 */
#include "frame/startup.h"

#include "extraction/extraction_procedure.h"
#include "files/file_channels.h"
#include "base/float_state.h"
#include "text/random_numbers.h"

void setStartValues() {
  resetFileChannels(0);
  setGeneratorState(kGeneratorStartState);
  platform::setX87ControlWord(platform::kProgramControlWord);
}

std::int32_t runWithRecord(RuntimeRecord* record) {
  record->ansiCodePageSelector = 0;  // the process's ANSI code page
  installRuntimeRecord(record);
  setStartValues();
  const std::int32_t result = runExtraction();
  installRuntimeRecord(nullptr);
  return result;
}
