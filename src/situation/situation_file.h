// The situation file on disk: one record at offset 0 of a file the user names.
#pragma once

#include "situation/situation_record.h"

namespace tmguess {

// Opens `name` as typed for reading and writing, creating it if missing
// (read and write permission, less the umask) and never truncating it, and
// writes the record's 2038 bytes at offset 0; bytes beyond them stay. True
// only when the open, every byte of the write and the close succeeded. Only a
// regular file is written (a FIFO, device, socket or folder fails at once,
// without waiting), and a file this call created is removed when it fails.
bool writeRecordFile(const char* name, const SituationRecord& record);

// Opens `name` read-only and reads the record from offset 0. False when the
// file cannot be opened or read, is not a regular file (checked without
// waiting on it), or holds fewer than 2038 bytes; the record
// then holds whatever was read.
bool readRecordFile(const char* name, SituationRecord& record);

}  // namespace tmguess
