/*
 * Hands out the thread's installed record or else its fallback; the installed pointer is borrowed,
 * so that record must outlive its installation.
 */
#include "runtime/runtime_record.h"

namespace {
thread_local RuntimeRecord fallbackRecord{};
thread_local RuntimeRecord* installedRecord = nullptr;
}  // namespace

RuntimeRecord& runtimeRecord() { return installedRecord ? *installedRecord : fallbackRecord; }

void installRuntimeRecord(RuntimeRecord* record) { installedRecord = record; }
