// The situation file on disk: one record at offset 0 of a file the user names.
#pragma once

#include "situation/situation_record.h"

namespace tmguess {

// Puts the record's 2038 bytes at offset 0 of the file `name` names, all or
// nothing: they go into a new file beside it, followed by the old file's
// bytes beyond 2038, and that file takes the name's place in one rename. So
// the name holds either the old contents or the new ones. A symbolic link is
// followed to the file it finally names (on POSIX systems); the link stays.
// An existing file must be one this process may write, and its permissions
// carry over; a new one gets read and write permission, less the umask. Only
// a regular file is written (a FIFO, device, socket or folder fails at once,
// without waiting). True only when every step succeeded; on false the old
// file is as it was and nothing new is left behind.
bool writeRecordFile(const char* name, const SituationRecord& record);

// Opens `name` read-only and reads the record from offset 0. False when the
// file cannot be opened or read, is not a regular file (checked without
// waiting on it), or holds fewer than 2038 bytes; the record
// then holds whatever was read.
bool readRecordFile(const char* name, SituationRecord& record);

}  // namespace tmguess
